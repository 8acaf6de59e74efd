#include "cli/picture_decoding.h"

namespace corvane::cli {

// No libvips for MinGW here: the Windows build leaves pictures out, as it leaves out the store.
PictureDecoding OpenPictureDecoder() {
  return {nullptr, "the Windows build does not look for similar pictures"};
}

}  // namespace corvane::cli
