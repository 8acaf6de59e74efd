#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/pictures/picture_decoder.h"
#include "engine/pictures/picture_limits.h"

namespace corvane {

// How the decoder processes are run.
struct PictureDecoderProcesses {
  // The program and its arguments; the program talks with the engine on its standard input, a
  // Unix socket.
  std::vector<std::string> command;
  std::chrono::milliseconds timeLimit = kPictureDecodeTimeLimit;
  std::uint64_t memoryLimit = kPictureDecoderMemoryLimit;
  int processes = kPictureDecoderProcesses;
};

// The decoder program installed with Corvane: the one beside the running program (a build tree),
// else the one in the installed library folder.
std::string InstalledPictureDecoderProgram();

// Decodes in separate processes, started on first use and again after one crashed or was
// killed, so that a picture that crashes or hangs a decoder costs that picture alone. Null where
// this build reads no pictures (Windows).
std::unique_ptr<PictureDecoder> MakePictureDecoder();
std::unique_ptr<PictureDecoder> MakePictureDecoder(const PictureDecoderProcesses& processes);

}  // namespace corvane
