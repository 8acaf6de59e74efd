#pragma once

// The picture decoder corvane-scan uses for --similar-pictures, where this build has one.

#include <memory>
#include <string>

#include "engine/pictures/picture_decoder.h"

namespace corvane::cli {

struct PictureDecoding {
  std::unique_ptr<PictureDecoder> decoder;
  std::string whyNone;  // said as a usage error when there is no decoder
};

PictureDecoding OpenPictureDecoder();

}  // namespace corvane::cli
