// Decodes the pictures named on standard input (one path a line) one after the other, through
// the decoder processes (one process) or, with --in-process, in this process; prints how many
// were read and how many not. The bench around it times it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/pictures/helper_decoder.h"
#include "engine/pictures/in_process_decode.h"
#include "engine/platform/file_descriptor.h"

int main(int argc, char** argv) {
  const bool inProcess = argc > 1 && std::string_view(argv[1]) == "--in-process";
  std::unique_ptr<corvane::PictureDecoder> decoder;
  if (inProcess) {
    if (!corvane::StartPictureDecoding(argv[0])) return 1;
  } else {
    corvane::PictureDecoderProcesses processes;
    processes.command = {corvane::InstalledPictureDecoderProgram()};
    processes.processes = 1;
    decoder = corvane::MakePictureDecoder(processes);
  }
  int read = 0;
  int notRead = 0;
  std::string path;
  while (std::getline(std::cin, path)) {
    const corvane::platform::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const corvane::DecodedPicture picture =
        inProcess ? corvane::DecodePictureFile(file.Get(), path, false)
                  : decoder->Decode({file.Get(), path, false});
    if (picture.sample) {
      ++read;
    } else {
      ++notRead;
      std::fprintf(stderr, "%s: %s\n", path.c_str(), picture.notReadReason.c_str());
    }
  }
  std::printf("%d read, %d not read\n", read, notRead);
  return notRead == 0 ? 0 : 1;
}
