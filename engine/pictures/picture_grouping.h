#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/pictures/picture_features.h"

namespace corvane {

// How alike two pictures must look to be grouped: exact: the same pixels once decoded; high: a
// re-save, a resize, a recompression, a turn or mirror, greyscale, a small caption; medium: also
// light crops and edits.
enum class Likeness { Exact, High, Medium };

struct PictureToGroup {
  PictureFeatures features;
  std::uint64_t pixels = 0;  // width times height, as shown
  std::uint64_t fileSize = 0;
  std::string_view path;
  std::uint64_t pixelHash = 0;  // for Likeness::Exact
};

struct PictureMatch {
  std::size_t picture = 0;  // an index into the pictures grouped
  int likenessPercent = 100;
};

// The reference first (the most pixels, then the larger file, then the path), then each other
// picture that matches it, each with its likeness to the reference.
struct PictureGroup {
  std::vector<PictureMatch> pictures;
};

// Every picture is in one group at most, and every picture of a group matches the group's
// reference at the level asked: A like B and B like C never put C with A on their own. The same
// pictures give the same groups in any order.
std::vector<PictureGroup> GroupPictures(std::span<const PictureToGroup> pictures, Likeness level);

}  // namespace corvane
