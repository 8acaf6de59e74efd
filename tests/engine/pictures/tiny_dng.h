#pragma once

// A camera raw file of our own: a DNG of a 64 by 64 sensor of flat grey with `orientation` as
// its TIFF orientation, carrying `preview` (a JPEG file, `width` by `height`) in a second
// directory, as cameras store their previews.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::testing {

inline std::string TinyDng(const std::string& preview, std::uint32_t width, std::uint32_t height,
                           std::uint16_t orientation) {
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4 };
  struct Entry {
    std::uint16_t tag;
    Type type;
    std::uint32_t count;
    std::uint32_t value;  // the value itself (four bytes or fewer), or where it is
  };
  constexpr std::uint32_t kSide = 64;
  constexpr std::uint32_t kSensorBytes = kSide * kSide * 2;
  const std::string make = "Corvane";
  const std::string model = "Corvane test sensor";
  constexpr std::size_t kEntries = 16;
  constexpr std::size_t kPreviewEntries = 10;
  // The header, the two directories, then the names, the sensor's samples and the preview.
  const std::uint32_t secondAt = 8 + 2 + kEntries * 12 + 4;
  const std::uint32_t namesAt = secondAt + 2 + kPreviewEntries * 12 + 4;
  const auto modelAt = static_cast<std::uint32_t>(namesAt + make.size() + 1);
  const auto sensorAt = static_cast<std::uint32_t>(modelAt + model.size() + 1);
  const std::uint32_t previewAt = sensorAt + kSensorBytes;
  const std::vector<Entry> entries = {
      {254, kLong, 1, 0},
      {256, kLong, 1, kSide},
      {257, kLong, 1, kSide},
      {258, kShort, 1, 16},
      {259, kShort, 1, 1},
      {262, kShort, 1, 32803},  // a colour filter array
      {271, kAscii, static_cast<std::uint32_t>(make.size() + 1), namesAt},
      {273, kLong, 1, sensorAt},
      {274, kShort, 1, orientation},
      {277, kShort, 1, 1},
      {278, kLong, 1, kSide},
      {279, kLong, 1, kSensorBytes},
      {33421, kShort, 2, 2 | (2U << 16)},                          // a 2 by 2 pattern
      {33422, kByte, 4, 0 | (1U << 8) | (1U << 16) | (2U << 24)},  // red, green, green, blue
      {50706, kByte, 4, 1 | (4U << 8)},                            // DNG 1.4
      {50708, kAscii, static_cast<std::uint32_t>(model.size() + 1), modelAt}};
  const std::vector<Entry> previewEntries = {
      {254, kLong, 1, 1},  // a reduced picture
      {256, kLong, 1, width},     {257, kLong, 1, height},
      {258, kShort, 1, 8},        {259, kShort, 1, 7},  // JPEG
      {262, kShort, 1, 6},                              // YCbCr
      {273, kLong, 1, previewAt}, {277, kShort, 1, 3},
      {278, kLong, 1, height},    {279, kLong, 1, static_cast<std::uint32_t>(preview.size())}};
  std::string file = std::string("II*\0", 4);
  const auto put = [&file](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  };
  const auto putDirectory = [&put](const std::vector<Entry>& directory, std::uint32_t next) {
    put(directory.size(), 2);
    for (const Entry& entry : directory) {
      put(entry.tag, 2);
      put(entry.type, 2);
      put(entry.count, 4);
      if (entry.type == kShort && entry.count == 1) {
        put(entry.value, 2);
        put(0, 2);
      } else {
        put(entry.value, 4);
      }
    }
    put(next, 4);
  };
  put(8, 4);
  putDirectory(entries, secondAt);
  putDirectory(previewEntries, 0);
  file += make + '\0' + model + '\0';
  for (std::uint32_t sample = 0; sample < kSide * kSide; ++sample) put(2000, 2);
  file += preview;
  return file;
}

}  // namespace corvane::testing
