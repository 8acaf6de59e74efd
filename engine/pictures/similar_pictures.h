#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/pictures/picture_features.h"
#include "engine/platform/file_identity.h"

namespace corvane {

// A picture as a scan met and decoded it.
struct SimilarPicture {
  std::string folder;
  std::string name;
  FileIdentity identity;  // identity.size is the file's size
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string format;
  int likenessPercent = 100;  // to the group's reference; 100 for the reference itself
  // Its features came from the print store, not from a decode in this run: before it goes, it
  // is decoded again and must still look like the reference.
  bool featuresFromStore = false;
  PictureFeatures features;
  std::uint64_t pixelHash = 0;

  std::string FullPath() const;
  std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
};

// Pictures that look alike: the reference first (the most pixels, then the larger file, then the
// path), then each picture that looks like it.
struct SimilarPictureGroup {
  std::vector<SimilarPicture> pictures;
};

}  // namespace corvane
