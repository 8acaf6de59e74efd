// corvane-picture-decoder: decodes pictures for Corvane in a process of its own, so that a file
// that crashes or hangs a decoding library costs one picture. Corvane starts it with a socket as
// its standard input; it is not meant to be run by hand.

#include <unistd.h>

#include <cstdio>

#include "engine/pictures/decoder_service.h"
#include "engine/pictures/in_process_decode.h"

int main(int /*argc*/, char** argv) {
  if (!corvane::IsEngineSocket(STDIN_FILENO)) {
    std::fputs("corvane-picture-decoder: Corvane runs this program itself\n", stderr);
    return 2;
  }
  if (!corvane::StartPictureDecoding(argv[0])) return 1;
  return corvane::ServePictureRequests(
      STDIN_FILENO, [](int descriptor, const corvane::picture_wire::Request& request) {
        return corvane::DecodePictureFile(descriptor, request.name, request.wantPixelHash);
      });
}
