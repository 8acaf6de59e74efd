// The print of a picture, its turns and mirrors, and how alike two pictures are found.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/pictures/picture_features.h"
#include "engine/pictures/picture_likeness.h"
#include "engine/pictures/picture_orientation.h"
#include "engine/pictures/print_bits.h"
#include "tests/engine/pictures/drawn_samples.h"

namespace corvane::testing {
namespace {

// The sample turned or mirrored as each orientation says, drawn with the test's own turns.
struct TurnCase {
  std::string name;
  std::function<PictureSample(const PictureSample&)> turn;
};

// Builds the eight orientations: the picture as it is, three clockwise quarter turns, and the same
// four applied after a left-right mirror. A left-right mirror turned half way round is the
// top-to-bottom mirror.
std::vector<TurnCase> EveryTurnAndMirror() {
  const auto quarter = [](const PictureSample& s) { return TurnedClockwise(s); };
  const auto half = [](const PictureSample& s) { return TurnedClockwise(TurnedClockwise(s)); };
  const auto threeQuarters = [](const PictureSample& s) {
    return TurnedClockwise(TurnedClockwise(TurnedClockwise(s)));
  };
  const auto mirror = [](const PictureSample& s) { return MirroredLeftRight(s); };
  return {
      {"as it is", [](const PictureSample& s) { return s; }},
      {"turned 90", quarter},
      {"turned 180", half},
      {"turned 270", threeQuarters},
      {"mirrored", mirror},
      {"mirrored, turned 90", [=](const PictureSample& s) { return quarter(mirror(s)); }},
      {"mirrored top to bottom", [=](const PictureSample& s) { return half(mirror(s)); }},
      {"mirrored, turned 270", [=](const PictureSample& s) { return threeQuarters(mirror(s)); }},
  };
}

TEST(PictureFeatures, EachTurnAndMirrorHasAPrintDerivedFromTheOriginalsAlone) {
  for (const unsigned seed : {1U, 2U, 3U}) {
    const PictureSample original = DrawnScene(seed);
    const PictureFeatures features = FeaturesOf(original);
    for (const TurnCase& turn : EveryTurnAndMirror()) {
      SCOPED_TRACE(turn.name + ", scene " + std::to_string(seed));
      // The turned picture's features are computed afresh from its pixels, while the eight
      // candidates below are derived only from the untouched picture's print and thumbnail.
      const PictureFeatures turned = FeaturesOf(turn.turn(original));
      // Exactly one of the eight derived prints and thumbnails is the turned picture's.
      int sameOrientations = 0;
      // A count of exactly one also shows that the eight derived prints differ for these scenes,
      // so the orientation can be told from the print.
      for (int index = 0; index < kPictureOrientationCount; ++index) {
        const PictureOrientation orientation = OrientationAt(index);
        if (PrintDistance(OrientedPrint(features.print, orientation), turned.print) == 0 &&
            OrientedThumbnail(features.thumbnail, orientation) == turned.thumbnail) {
          ++sameOrientations;
        }
      }
      EXPECT_EQ(sameOrientations, 1);
      // The detail measure is the same whichever way the picture is turned.
      EXPECT_EQ(turned.detail, features.detail);
      // Turning alone loses nothing, so the likeness at High must be the full 100.
      EXPECT_EQ(MatchingLikeness(features, turned, Likeness::High), std::optional<int>(100));
    }
  }
}

TEST(PictureFeatures, EditsThatKeepTheLookMatchAndOtherScenesDoNot) {
  const PictureSample original = DrawnScene(7);
  const PictureFeatures features = FeaturesOf(original);
  struct EditCase {
    std::string name;
    PictureSample edited;
  };
  // Each edit changes the grey levels or adds grain. The last one also turns the picture, so
  // orientation and noise are matched together.
  const std::vector<EditCase> kept = {
      {"brighter", Retoned(original, [](double g) { return g * 1.15; })},
      {"gamma", Retoned(original, [](double g) { return 255 * std::pow(g / 255, 1 / 1.4); })},
      {"less contrast", Retoned(original, [](double g) { return 60 + g * 0.6; })},
      {"grainy", Grainy(original, 4, 11)},
      {"turned and grainy", Grainy(TurnedClockwise(original), 4, 12)},
  };
  for (const EditCase& edit : kept) {
    SCOPED_TRACE(edit.name);
    const PictureFeatures editedFeatures = FeaturesOf(edit.edited);
    EXPECT_TRUE(HasDetail(editedFeatures));
    // nullopt means no match at this level. When there is a match it is a percentage, expected
    // here to be 90 or more.
    const std::optional<int> likeness = MatchingLikeness(features, editedFeatures, Likeness::High);
    ASSERT_TRUE(likeness.has_value());
    EXPECT_GE(*likeness, 90);
    EXPECT_LE(*likeness, 100);
  }
  for (const unsigned other : {8U, 9U, 10U, 11U, 12U}) {
    SCOPED_TRACE(other);
    // Other scenes must not match, even at Medium.
    EXPECT_EQ(MatchingLikeness(features, FeaturesOf(DrawnScene(other)), Likeness::Medium),
              std::nullopt);
  }
}

TEST(PictureFeatures, PlainAndNearlyEmptyPicturesHaveNoDetail) {
  EXPECT_FALSE(HasDetail(FeaturesOf(PlainWithMark(255, 255, 0, 0, 0))));
  // Plain white, and plain grey with a little grain, both count as having no detail, so grain
  // alone does not count as detail.
  EXPECT_FALSE(HasDetail(FeaturesOf(Grainy(PlainWithMark(90, 90, 0, 0, 0), 2, 1))));
  EXPECT_FALSE(HasDetail(FeaturesOf(PlainWithMark(255, 0, 10, 50, 1))));  // a dot on a page
  // A drawn scene does have detail, so HasDetail is not simply always false.
  EXPECT_TRUE(HasDetail(FeaturesOf(DrawnScene(1))));
}

}  // namespace
}  // namespace corvane::testing
