#pragma once

#include <optional>
#include <string>

#include "engine/pictures/picture_sample.h"

namespace corvane {

// What one decode gave: a sample, or why the file could not be read as a picture (said to the
// user in the not-read list: "not a picture", "cut short", "too many pixels", "the decoder
// crashed", "the decoder took too long", ...).
struct DecodedPicture {
  std::optional<PictureSample> sample;
  std::string notReadReason;
};

struct DecodeRequest {
  // An open, readable descriptor of the file the scan identified; the decoder reads it from its
  // start and does not close it.
  int descriptor = -1;
  // The file's name, a hint to the format only; the bytes decide.
  std::string name;
  bool wantPixelHash = false;
};

// Turns picture files into samples. Decoders meet damaged and hostile files: an implementation
// keeps a crash, a hang or a flood of memory to the one picture. Decode may be called from
// several threads at once.
class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  virtual DecodedPicture Decode(const DecodeRequest& request) = 0;
};

}  // namespace corvane
