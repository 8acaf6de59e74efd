#pragma once

// A picture decoder for tests: a "picture" is a small text file, "FAKEPIC WIDTH HEIGHT PATTERN",
// whose sample is drawn from the pattern's number; anything else is not a picture. Its files are
// written in a line, and a pattern changed in place keeps the file's size.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/pictures/picture_decoder.h"

namespace corvane::testing {

inline std::string FakePicture(std::uint32_t width, std::uint32_t height, int pattern) {
  return "FAKEPIC " + std::to_string(width) + " " + std::to_string(height) + " " +
         std::to_string(pattern) + "\n";
}

// Patterns that look nothing alike: a smooth ramp, a checkerboard, rings, stripes.
inline std::uint8_t FakePixel(int pattern, int x, int y) {
  switch (pattern % 4) {
    case 0:
      return static_cast<std::uint8_t>(x * 4);
    case 1:
      return ((x / 8 + y / 8) % 2) != 0 ? 250 : 5;
    case 2:
      return static_cast<std::uint8_t>(((x - 32) * (x - 32) + (y - 32) * (y - 32)) % 256);
    default:
      return (y / 4) % 2 != 0 ? 240 : 20;
  }
}

class FakePictureDecoder : public PictureDecoder {
 public:
  DecodedPicture Decode(const DecodeRequest& request) override {
    decodes_.fetch_add(1);
    char bytes[64] = {};
    const ssize_t count = ::pread(request.descriptor, bytes, sizeof bytes - 1, 0);
    std::istringstream text(std::string(bytes, count > 0 ? static_cast<std::size_t>(count) : 0));
    std::string magic;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int pattern = -1;
    text >> magic >> width >> height >> pattern;
    if (magic != "FAKEPIC" || pattern < 0) return {std::nullopt, "not a picture"};
    PictureSample sample;
    sample.width = width;
    sample.height = height;
    sample.format = "jpeg";
    for (int y = 0; y < kPictureSampleSide; ++y) {
      for (int x = 0; x < kPictureSampleSide; ++x) {
        sample.grey[static_cast<std::size_t>(y * kPictureSampleSide + x)] =
            FakePixel(pattern, x, y);
      }
    }
    if (request.wantPixelHash) {
      sample.pixelHash = std::uint64_t{1000003} * static_cast<std::uint64_t>(pattern) + 1;
    }
    return {sample, {}};
  }

  int Decodes() const { return decodes_.load(); }

 private:
  std::atomic<int> decodes_{0};
};

}  // namespace corvane::testing
