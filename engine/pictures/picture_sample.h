#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// The side of a picture's sample: enough for a print and a check of likeness, small enough to
// keep for every picture.
inline constexpr int kPictureSampleSide = 64;

// A picture as a person sees it (its EXIF orientation applied, transparency laid on a plain
// background), shrunk to a square of grey levels whatever its aspect.
struct PictureSample {
  // The picture as shown, in pixels: a turned camera picture is as tall as it is shown.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // What the file held: "jpeg", "png", "webp", "gif", "tiff", "bmp", "heif", "avif", "jxl" or
  // "raw".
  std::string format;
  // Row by row, top to bottom; 0 is black.
  std::array<std::uint8_t, static_cast<std::size_t>(kPictureSampleSide) * kPictureSampleSide>
      grey{};
  // A hash of every decoded pixel at full size; 0 unless the decode was asked for it (it costs a
  // full decode, which the sample alone does not).
  std::uint64_t pixelHash = 0;
};

}  // namespace corvane
