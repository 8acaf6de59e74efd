#pragma once

// One decoder process and the socket to it.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/pictures/picture_decoder.h"
#include "engine/platform/file_descriptor.h"

namespace corvane {

class DecoderProcess {
 public:
  enum class Outcome { Answered, Crashed, TookTooLong };
  struct Answer {
    Outcome outcome = Outcome::Crashed;
    DecodedPicture picture;
  };

  // Runs `command` with a socket as its standard input, nothing as its output, no other open
  // descriptor of ours and `memoryLimit` bytes of address space (0: none); null where it could
  // not be run.
  static std::unique_ptr<DecoderProcess> Start(const std::vector<std::string>& command,
                                               std::uint64_t memoryLimit);
  // Kills the process: one that is idle has nothing to lose, one that is not is stuck.
  ~DecoderProcess();
  // Start's: a running process and our end of its socket.
  DecoderProcess(pid_t id, platform::FileDescriptor socket) : id_(id), socket_(std::move(socket)) {}
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // After anything but Answered the process is of no further use.
  Answer Decode(const DecodeRequest& request, std::chrono::milliseconds timeLimit);

 private:
  pid_t id_;
  platform::FileDescriptor socket_;
};

}  // namespace corvane
