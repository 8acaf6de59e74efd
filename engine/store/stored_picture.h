#pragma once

#include <cstdint>
#include <string>

#include "engine/pictures/picture_features.h"
#include "engine/platform/file_identity.h"

namespace corvane {

// What a decode of a picture gave that a later scan can use in its place.
struct PictureFacts {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string format;
  PictureFeatures features;
  std::uint64_t pixelHash = 0;  // 0 when the decode was not asked for it
};

// A picture as the print store remembers it, with the identity it had when decoded. Only rows of
// the features' current version are handed out.
struct StoredPicture {
  std::string name;
  FileIdentity identity;
  PictureFacts facts;
};

// A picture a scan decoded, to be remembered.
struct LearntPicture {
  std::string folder;
  std::string name;
  FileIdentity identity;
  PictureFacts facts;
};

}  // namespace corvane
