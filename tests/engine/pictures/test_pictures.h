#pragma once

// Pictures made by the test itself with libvips, in a temporary folder of its own.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pictures/picture_sample.h"
#include "engine/platform/file_descriptor.h"

namespace corvane::testing {

class PictureFolder {
 public:
  PictureFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-pictures-XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~PictureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  std::string PathOf(const std::string& name) const { return (root_ / name).string(); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
    return PathOf(name);
  }

 private:
  std::filesystem::path root_;
};

inline std::string BytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline platform::FileDescriptor OpenPicture(const std::string& path) {
  return platform::FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

struct ImageUnref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using TestImage = std::unique_ptr<VipsImage, ImageUnref>;

inline void StartVipsForTests() { ASSERT_EQ(VIPS_INIT("corvane-tests"), 0); }

// A wide picture with a bright top-left quarter on a dark ground, so that a turn or a mirror
// shows; `bands` 4 makes everything outside a centre square transparent.
inline TestImage MarkedPicture(int width, int height, int bands = 3) {
  const auto index = [width, bands](int x, int y, int band) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
               static_cast<std::size_t>(bands) +
           static_cast<std::size_t>(band);
  };
  std::vector<std::uint8_t> values(index(0, height, 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool mark = x < width / 2 && y < height / 2;
      const bool centre =
          x > width / 4 && x < width * 3 / 4 && y > height / 4 && y < height * 3 / 4;
      for (int band = 0; band < bands; ++band) {
        auto value = static_cast<std::uint8_t>(mark ? 235 : 20 + (x * 20) / width);
        if (band == 3) value = centre ? 255 : 0;
        if (bands == 4 && band < 3) value = 0;  // black where opaque
        values[index(x, y, band)] = value;
      }
    }
  }
  return TestImage(vips_image_new_from_memory_copy(values.data(), values.size(), width, height,
                                                   bands, VIPS_FORMAT_UCHAR));
}

inline TestImage Turned(VipsImage* image, VipsAngle angle) {
  VipsImage* turned = nullptr;
  EXPECT_EQ(vips_rot(image, &turned, angle, nullptr), 0);
  return TestImage(turned);
}

// `target` may carry vips' saving options: "picture.heic[compression=hevc]".
inline void SavePicture(VipsImage* image, const std::string& target) {
  ASSERT_EQ(vips_image_write_to_file(image, target.c_str(), nullptr), 0)
      << target << ": " << vips_error_buffer();
}

// The mean grey level of a square of the sample, from (left, top), `side` wide.
inline double MeanLevel(const PictureSample& sample, int left, int top, int side) {
  double sum = 0;
  for (int y = top; y < top + side; ++y) {
    for (int x = left; x < left + side; ++x) {
      sum +=
          sample
              .grey[static_cast<std::size_t>(y) * kPictureSampleSide + static_cast<std::size_t>(x)];
    }
  }
  return sum / (side * side);
}

// The top-left quarter bright, the other three dark: the picture upright and not mirrored.
inline bool ShowsMarkTopLeft(const PictureSample& sample) {
  constexpr int kSide = 20;
  constexpr int kFar = kPictureSampleSide - kSide - 6;
  return MeanLevel(sample, 6, 6, kSide) > 180 && MeanLevel(sample, kFar, 6, kSide) < 80 &&
         MeanLevel(sample, 6, kFar, kSide) < 80 && MeanLevel(sample, kFar, kFar, kSide) < 80;
}

}  // namespace corvane::testing
