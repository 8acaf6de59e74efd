/*
 * Hands over the helper picture decoder, or, when none is made, no decoder and the reason to give.
 */
#include "cli/picture_decoding.h"

#include "engine/pictures/helper_decoder.h"

namespace corvane::cli {

PictureDecoding OpenPictureDecoder() {
  std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder();
  if (!decoder) return {nullptr, "this build has no picture decoder"};
  return {std::move(decoder), {}};
}

}  // namespace corvane::cli
