#include "engine/pictures/picture_likeness.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/pictures/print_bits.h"

namespace corvane {
namespace {

// Chosen from measurements on photographs and wallpapers with their variants (half and quarter
// size, JPEG at quality 60 and 30, PNG, WebP, turns, mirrors, gamma 1.4, greyscale, 15 % brighter,
// a caption, a blur of 2 pixels, 5 % crops) against every pair of different pictures:
// TODO(measure)
constexpr LikenessThresholds kHigh{40, 0.90};
constexpr LikenessThresholds kMedium{56, 0.80};
// The detail of a plain picture saved as a JPEG, or of a white page with a small mark, is a few
// sixteenths of a grey level; a photograph's is hundreds.
constexpr std::uint16_t kMinimumDetail = 48;

}  // namespace

LikenessThresholds ThresholdsOf(Likeness level) {
  return level == Likeness::Medium ? kMedium : kHigh;
}

bool HasDetail(const PictureFeatures& features) { return features.detail >= kMinimumDetail; }

double ThumbnailLikeness(const PictureThumbnail& reference, const PictureThumbnail& other,
                         PictureOrientation orientation) {
  const PictureThumbnail turned = OrientedThumbnail(reference, orientation);
  // In whole numbers, so that the answer is the same whichever of the two comes first.
  std::int64_t sumA = 0;
  std::int64_t sumB = 0;
  std::int64_t sumAA = 0;
  std::int64_t sumBB = 0;
  std::int64_t sumAB = 0;
  for (std::size_t index = 0; index < turned.size(); ++index) {
    const std::int64_t a = turned[index];
    const std::int64_t b = other[index];
    sumA += a;
    sumB += b;
    sumAA += a * a;
    sumBB += b * b;
    sumAB += a * b;
  }
  const auto count = static_cast<std::int64_t>(turned.size());
  const std::int64_t spreadA = count * sumAA - sumA * sumA;
  const std::int64_t spreadB = count * sumBB - sumB * sumB;
  if (spreadA == 0 || spreadB == 0) {
    return spreadA == spreadB ? 1.0 : 0.0;
  }
  const std::int64_t together = count * sumAB - sumA * sumB;
  return static_cast<double>(together) /
         std::sqrt(static_cast<double>(spreadA) * static_cast<double>(spreadB));
}

std::optional<int> MatchingLikeness(const PictureFeatures& reference, const PictureFeatures& other,
                                    Likeness level) {
  const LikenessThresholds thresholds = ThresholdsOf(level);
  double best = -1.0;
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    const PictureOrientation orientation = OrientationAt(index);
    if (PrintDistance(OrientedPrint(reference.print, orientation), other.print) >
        thresholds.printDistance) {
      continue;
    }
    best = std::max(best, ThumbnailLikeness(reference.thumbnail, other.thumbnail, orientation));
  }
  if (best < thresholds.thumbnailLikeness) {
    return std::nullopt;
  }
  return static_cast<int>(std::clamp(std::lround(best * 100.0), 0L, 100L));
}

}  // namespace corvane
