#include "engine/pictures/picture_likeness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "engine/pictures/print_bits.h"

namespace corvane {
namespace {

// Chosen on 45 photographs and wallpapers with 14 variants each (half and quarter size, JPEG at
// quality 60 and 30, PNG, WebP, turned, mirrored, gamma 1.4, greyscale, 15 % brighter, a caption,
// a blur of 2 pixels, a 5 % crop), every pair scored. Whole prints of a copy stay within 40 bits
// unless its detail is low; the coarse bits find most of the rest (captions, low detail) and the
// light crops; the thumbnails then decide. High: precision 0.999, every variant but the caption
// and the crop found at 0.98 or more (the caption 0.93). Medium: crops found at 0.68, precision
// 0.96: pictures of one style (a bright middle, dark corners) start to look alike in grey.
constexpr LikenessThresholds kHigh{40, 20, 0.95};
constexpr LikenessThresholds kMedium{40, 22, 0.92};
// The detail of a plain picture saved as a JPEG, or of a white page with a small mark, is a few
// sixteenths of a grey level; a photograph's is hundreds.
constexpr std::uint16_t kMinimumDetail = 48;

}  // namespace

LikenessThresholds ThresholdsOf(Likeness level) {
  return level == Likeness::Medium ? kMedium : kHigh;
}

bool HasDetail(const PictureFeatures& features) { return features.detail >= kMinimumDetail; }

namespace {

struct GreySums {
  std::int64_t count = 0, a = 0, b = 0, aa = 0, bb = 0, ab = 0;

  void Add(std::int64_t first, std::int64_t second) {
    ++count;
    a += first;
    b += second;
    aa += first * first;
    bb += second * second;
    ab += first * second;
  }

  // In whole numbers up to the last step, so that the answer is the same in any order.
  double Correlation() const {
    const std::int64_t spreadA = count * aa - a * a;
    const std::int64_t spreadB = count * bb - b * b;
    if (spreadA == 0 || spreadB == 0) {
      return spreadA == spreadB ? 1.0 : 0.0;
    }
    return static_cast<double>(count * ab - a * b) /
           std::sqrt(static_cast<double>(spreadA) * static_cast<double>(spreadB));
  }

  double Mean(bool first) const {
    return static_cast<double>(first ? a : b) / static_cast<double>(count);
  }
  double Spread(bool first) const {
    const std::int64_t spread = first ? count * aa - a * a : count * bb - b * b;
    return std::sqrt(static_cast<double>(spread)) / static_cast<double>(count);
  }
};

// The share of the thumbnail's cells that may differ outright (a caption, a stamp, the edge a crop
// took) without making two pictures unlike: the cells that differ most are left out.
constexpr std::size_t kCellsSetAside = 20;

}  // namespace

double ThumbnailLikeness(const PictureThumbnail& reference, const PictureThumbnail& other,
                         PictureOrientation orientation) {
  const PictureThumbnail turned = OrientedThumbnail(reference, orientation);
  GreySums all;
  for (std::size_t index = 0; index < turned.size(); ++index) {
    all.Add(turned[index], other[index]);
  }
  if (all.Spread(true) == 0 || all.Spread(false) == 0) {
    return all.Correlation();
  }
  // Each cell's difference once brightness and contrast are set aside; the most different go.
  std::array<std::pair<double, std::size_t>, std::tuple_size_v<PictureThumbnail>> differences{};
  for (std::size_t index = 0; index < turned.size(); ++index) {
    const double first = (turned[index] - all.Mean(true)) / all.Spread(true);
    const double second = (other[index] - all.Mean(false)) / all.Spread(false);
    differences[index] = {std::abs(first - second), index};
  }
  std::sort(differences.begin(), differences.end());
  GreySums kept;
  for (std::size_t rank = 0; rank + kCellsSetAside < differences.size(); ++rank) {
    const std::size_t index = differences[rank].second;
    kept.Add(turned[index], other[index]);
  }
  return kept.Correlation();
}

std::optional<int> MatchingLikeness(const PictureFeatures& reference, const PictureFeatures& other,
                                    Likeness level) {
  const LikenessThresholds thresholds = ThresholdsOf(level);
  double best = -1.0;
  static const PicturePrint coarseBits = LowFrequencyBits(kCoarseSide);
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    const PictureOrientation orientation = OrientationAt(index);
    const PicturePrint turned = OrientedPrint(reference.print, orientation);
    if (PrintDistance(turned, other.print) > thresholds.printDistance &&
        PrintDistance(turned, other.print, coarseBits) > thresholds.coarseDistance) {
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
