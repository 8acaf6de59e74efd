#pragma once

#include <cstdint>
#include <optional>

#include "engine/pictures/picture_features.h"
#include "engine/pictures/picture_grouping.h"
#include "engine/pictures/picture_orientation.h"

namespace corvane {

// What a level asks of two pictures: in some turn or mirror, prints at most `printDistance` bits
// apart, or (where it is not negative) their LowFrequencyBits(kCoarseSide) at most
// `coarseDistance` apart; and thumbnails in that turn alike by at least `thumbnailLikeness` (a
// correlation).
struct LikenessThresholds {
  int printDistance = 0;
  int coarseDistance = -1;
  double thumbnailLikeness = 1.0;
};

inline constexpr int kCoarseSide = 8;

LikenessThresholds ThresholdsOf(Likeness level);

// Below this detail a print is made of noise: such a picture matches only one with the very same
// features.
bool HasDetail(const PictureFeatures& features);

// How alike two thumbnails are once brightness and contrast are set aside, `other` compared with
// `reference` turned by `orientation`: the correlation of their grey levels, from -1 to 1 (1 when
// both are plain, 0 when one alone is), leaving out the few cells that differ most, where a caption
// or a stamp was added.
double ThumbnailLikeness(const PictureThumbnail& reference, const PictureThumbnail& other,
                         PictureOrientation orientation);

// The likeness in percent of `other` to `reference` at a level, in the turn or mirror that makes
// them most alike, or nothing when they do not match. Pictures without detail are the business
// of the caller.
std::optional<int> MatchingLikeness(const PictureFeatures& reference, const PictureFeatures& other,
                                    Likeness level);

}  // namespace corvane
