// Stand-ins for the features and the grouping while their real code is written on another branch:
// linked into the tests alone. The features of equal samples are equal; the grouping puts with
// each reference the pictures whose thumbnails are near it.

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "engine/pictures/picture_features.h"
#include "engine/pictures/picture_grouping.h"

namespace corvane {

// Each thumbnail cell is the mean of one kBlock by kBlock square of the grey sample. The division
// truncates, so a square averaging 63.9 gives 63. Equal samples therefore always give equal
// thumbnails.
PictureFeatures FeaturesOf(const PictureSample& sample) {
  PictureFeatures features;
  // Integer division: when the sample side is not a multiple of the thumbnail side, the pixels
  // past kBlock * kThumbnailSide on the right and bottom are never read.
  constexpr int kBlock = kPictureSampleSide / PictureFeatures::kThumbnailSide;
  for (int y = 0; y < PictureFeatures::kThumbnailSide; ++y) {
    for (int x = 0; x < PictureFeatures::kThumbnailSide; ++x) {
      int sum = 0;
      for (int dy = 0; dy < kBlock; ++dy) {
        for (int dx = 0; dx < kBlock; ++dx) {
          sum += sample.grey[static_cast<std::size_t>((y * kBlock + dy) * kPictureSampleSide +
                                                      x * kBlock + dx)];
        }
      }
      features.thumbnail[static_cast<std::size_t>(y * PictureFeatures::kThumbnailSide + x)] =
          static_cast<std::uint8_t>(sum / (kBlock * kBlock));
    }
  }
  return features;
}

// Greedy grouping: it walks the pictures in sorted order, and each picture not yet grouped becomes
// a reference that claims every ungrouped picture near enough to it.
std::vector<PictureGroup> GroupPictures(std::span<const PictureToGroup> pictures, Likeness level) {
  std::vector<std::size_t> order(pictures.size());
  std::iota(order.begin(), order.end(), 0);
  // Most pixels first, then the larger file, then the path as a tie-break, so the order is fixed
  // and each group's reference is its largest picture.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (pictures[a].pixels != pictures[b].pixels) return pictures[a].pixels > pictures[b].pixels;
    if (pictures[a].fileSize != pictures[b].fileSize) {
      return pictures[a].fileSize > pictures[b].fileSize;
    }
    return pictures[a].path < pictures[b].path;
  });
  // The limit is on the mean absolute difference per thumbnail cell: 0 for Exact, 8 for any other
  // level.
  const int most = level == Likeness::Exact ? 0 : 8;
  std::vector<bool> grouped(pictures.size(), false);
  std::vector<PictureGroup> groups;
  for (const std::size_t reference : order) {
    // A picture already claimed is never a reference and never joins a second group, so each
    // picture appears in at most one group.
    if (grouped[reference]) continue;
    grouped[reference] = true;
    PictureGroup group;
    // The reference itself is listed first, with score 100.
    group.pictures.push_back({reference, 100});
    // Candidates are compared with the reference only, not with the other members, so two members
    // can each be within the limit of the reference but farther apart from one another.
    for (const std::size_t other : order) {
      if (grouped[other]) continue;
      int difference = 0;
      for (std::size_t i = 0; i < pictures[other].features.thumbnail.size(); ++i) {
        difference += std::abs(pictures[other].features.thumbnail[i] -
                               pictures[reference].features.thumbnail[i]);
      }
      // Truncating mean: a total of 1200 over 100 cells gives 12, which fails a limit of 8 and
      // would score 88.
      difference /= static_cast<int>(pictures[other].features.thumbnail.size());
      if (difference > most) continue;
      grouped[other] = true;
      // The score is 100 minus the mean difference, so at the non-exact level it lies between 92
      // and 100.
      group.pictures.push_back({other, 100 - difference});
    }
    // A reference that claimed nobody is dropped: only groups of two or more are returned.
    if (group.pictures.size() > 1) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace corvane
