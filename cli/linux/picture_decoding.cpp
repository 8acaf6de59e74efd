#include "cli/picture_decoding.h"

namespace corvane::cli {

PictureDecoding OpenPictureDecoder() { return {nullptr, "this build has no picture decoder"}; }

}  // namespace corvane::cli
