#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/pictures/picture_sample.h"

namespace corvane {

// A perceptual print of a picture: 256 bits from the low frequencies of its grey sample, close in
// Hamming distance for pictures that look alike.
struct PicturePrint {
  std::array<std::uint64_t, 4> bits{};
  friend bool operator==(const PicturePrint&, const PicturePrint&) = default;
};

// What the grouping keeps of a picture: its print, how much detail it holds (flat, near-empty
// pictures have prints made of noise and are not matched on them) and a small grey thumbnail to
// confirm a match in any of the eight turns and mirrors and to measure the likeness. Trivially
// copyable, so that the print store keeps it as it is; kVersion changes whenever its meaning
// does, and the store forgets older ones.
struct PictureFeatures {
  static constexpr int kVersion = 1;
  static constexpr int kThumbnailSide = 16;
  PicturePrint print;
  std::uint16_t detail = 0;
  std::array<std::uint8_t, std::size_t{kThumbnailSide} * kThumbnailSide> thumbnail{};
};

PictureFeatures FeaturesOf(const PictureSample& sample);

}  // namespace corvane
