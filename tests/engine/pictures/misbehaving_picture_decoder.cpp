// A decoder program for the tests: it crashes, hangs or tells of its limits when the picture's
// name asks it to, and decodes like the real one otherwise.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/pictures/decoder_service.h"
#include "engine/pictures/in_process_decode.h"

namespace {

// "address space N, descriptors M": the limit it runs under, and how many descriptors besides
// its standard three and the picture's it holds.
std::string Limits(int pictureDescriptor) {
  rlimit memory{};
  getrlimit(RLIMIT_AS, &memory);
  int descriptors = 0;
  for (int descriptor = 3; descriptor < 1024; ++descriptor) {
    if (descriptor != pictureDescriptor && fcntl(descriptor, F_GETFD) != -1) ++descriptors;
  }
  return "address space " + std::to_string(memory.rlim_cur) + ", descriptors " +
         std::to_string(descriptors);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  if (!corvane::StartPictureDecoding(argv[0])) return 1;
  return corvane::ServePictureRequests(
      STDIN_FILENO, [](int descriptor, const corvane::picture_wire::Request& request) {
        if (request.name.starts_with("crash")) std::abort();
        if (request.name.starts_with("hang")) {
          for (;;) pause();
        }
        if (request.name.starts_with("limits")) {
          corvane::DecodedPicture told;
          told.notReadReason = Limits(descriptor);
          return told;
        }
        return corvane::DecodePictureFile(descriptor, request.name, request.wantPixelHash);
      });
}
