#pragma once

// The preview a camera's raw file carries, as libraw finds it: cameras store a full-size JPEG
// (sometimes a bitmap) beside the sensor's data, which shows the picture as the camera did.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvane {

struct RawPreview {
  enum class Kind { Jpeg, Bitmap };
  Kind kind = Kind::Jpeg;
  std::vector<std::byte> bytes;  // the JPEG file, or rows of 8- or 16-bit samples
  std::uint32_t width = 0;       // of a bitmap
  std::uint32_t height = 0;
  int bands = 0;
  int bitsPerSample = 8;
  // libraw's turn to show it upright: 0 none, 3 half a turn, 5 a quarter turn anticlockwise, 6 a
  // quarter turn clockwise.
  int flip = 0;
};

struct RawPreviewResult {
  std::optional<RawPreview> preview;
  bool isRaw = false;          // libraw knew the file
  bool tooManyPixels = false;  // the preview claims more than the limit
};

RawPreviewResult ReadRawPreview(std::span<const std::byte> bytes);

// Names camera raw files go by; the bytes still decide.
bool HasRawName(std::string_view name);

}  // namespace corvane
