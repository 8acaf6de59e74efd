// Pictures that look alike put in groups: each around its reference, without chains, the same in
// any order.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/pictures/picture_grouping.h"
#include "engine/pictures/picture_likeness.h"
#include "tests/engine/pictures/drawn_samples.h"

namespace corvane::testing {
namespace {

// One picture as the test describes it. fileSize takes part in choosing the reference, and
// pixelHash in matching at Exact; a hash of 0 means none was taken.
struct GroupedPicture {
  std::string path;
  PictureSample sample;
  std::uint64_t fileSize = 1000;
  std::uint64_t pixelHash = 0;
};

// Keeps the pictures' order, so each match's picture index can be used directly on the input
// vector, as GroupedPaths does. The pixel count is worked out in 64 bits, since 70,000 by 70,000
// would overflow 32.
std::vector<PictureToGroup> ToGroup(const std::vector<GroupedPicture>& pictures) {
  std::vector<PictureToGroup> toGroup;
  for (const GroupedPicture& picture : pictures) {
    toGroup.push_back({FeaturesOf(picture.sample),
                       std::uint64_t{picture.sample.width} * picture.sample.height,
                       picture.fileSize, picture.path, picture.pixelHash});
  }
  return toGroup;
}

// Each group as its paths, the reference first.
std::vector<std::vector<std::string>> GroupedPaths(const std::vector<GroupedPicture>& pictures,
                                                   Likeness level) {
  const std::vector<PictureToGroup> toGroup = ToGroup(pictures);
  std::vector<std::vector<std::string>> paths;
  // Each group lists its reference first, so each inner list starts with it.
  for (const PictureGroup& group : GroupPictures(toGroup, level)) {
    paths.emplace_back();
    for (const PictureMatch& match : group.pictures) {
      paths.back().push_back(pictures[match.picture].path);
    }
  }
  return paths;
}

// Changes only the reported size and leaves the grey pixels as drawn. The reference can then be
// chosen by pixel count without changing how the picture looks.
PictureSample WithSize(PictureSample sample, std::uint32_t width, std::uint32_t height) {
  sample.width = width;
  sample.height = height;
  return sample;
}

using Groups = std::vector<std::vector<std::string>>;

TEST(PictureGrouping, CopiesGoWithTheirReferenceWhichHasTheMostPixels) {
  const PictureSample scene = DrawnScene(21);
  const std::vector<GroupedPicture> pictures = {
      {"small.jpg", WithSize(Grainy(scene, 3, 1), 320, 240)},
      {"other.jpg", DrawnScene(22)},
      {"turned.jpg", WithSize(TurnedClockwise(scene), 480, 640)},
      {"big.png", WithSize(scene, 1280, 960), 5000},
      {"brighter.jpg", WithSize(Retoned(scene, [](double g) { return g * 1.15; }), 1280, 960)},
      {"mirrored.jpg", WithSize(MirroredLeftRight(Grainy(scene, 3, 2)), 320, 240), 2000},
  };
  // big.png and brighter.jpg both have 1,228,800 pixels, and big.png leads on its 5,000 bytes.
  // Next comes turned.jpg at 307,200, then the two 320 by 240 files: mirrored.jpg (2,000 bytes)
  // before small.jpg (1,000). other.jpg is another scene and is in no group.
  EXPECT_EQ(GroupedPaths(pictures, Likeness::High),
            (Groups{{"big.png", "brighter.jpg", "turned.jpg", "mirrored.jpg", "small.jpg"}}));

  const std::vector<PictureToGroup> toGroup = ToGroup(pictures);
  const std::vector<PictureGroup> groups = GroupPictures(toGroup, Likeness::High);
  ASSERT_EQ(groups.size(), 1U);
  // Index 0 is the reference itself, at 100.
  EXPECT_EQ(groups[0].pictures[0].likenessPercent, 100);
  EXPECT_EQ(groups[0].pictures[2].likenessPercent, 100);  // turned, not changed
  for (const PictureMatch& match : groups[0].pictures) {
    EXPECT_GE(match.likenessPercent, 90) << pictures[match.picture].path;
  }
}

TEST(PictureGrouping, ExactAsksForTheSamePixels) {
  const PictureSample scene = DrawnScene(23);
  const std::vector<GroupedPicture> pictures = {
      {"a.png", scene, 900, 77},
      {"b.webp", scene, 500, 77},
      {"c.jpg", Grainy(scene, 2, 3), 400, 78},        // looks the same, other pixels
      {"d.png", WithSize(scene, 320, 240), 300, 77},  // same hash, other size
      {"e.png", scene, 200, 0},                       // no hash taken
      {"f.png", scene, 100, 0},
  };
  // At Exact only a and b group, having the same hash (77) and the same size. d shares the hash
  // but not the size, c has another hash, and e and f have none, so a hash of 0 matches nothing
  // here.
  EXPECT_EQ(GroupedPaths(pictures, Likeness::Exact), (Groups{{"a.png", "b.webp"}}));
  // At High all six look alike. d.png comes last even though its 300 bytes exceed e's and f's; its
  // 320 by 240 size gives it fewer pixels, so pixel count ranks before file size.
  EXPECT_EQ(GroupedPaths(pictures, Likeness::High),
            (Groups{{"a.png", "b.webp", "c.jpg", "e.png", "f.png", "d.png"}}));
}

TEST(PictureGrouping, PlainAndNearlyEmptyPicturesAreNotMatchedOnNoise) {
  const PictureSample white = PlainWithMark(255, 255, 0, 0, 0);
  const std::vector<GroupedPicture> different = {
      {"white.png", white, 300},
      {"white.jpg", Grainy(white, 1, 4), 900},
      {"grey.jpg", Grainy(PlainWithMark(128, 128, 0, 0, 0), 2, 5), 800},
      {"dot.png", PlainWithMark(255, 0, 10, 50, 1), 350},
      {"other dot.png", PlainWithMark(255, 0, 40, 12, 1), 360},
      {"logo.png", PlainWithMark(255, 30, 30, 30, 3), 400},
      {"other logo.png", PlainWithMark(255, 200, 31, 30, 4), 410},
      {"dark logo.png", PlainWithMark(20, 60, 28, 33, 3), 420},
  };
  for (const Likeness level : {Likeness::High, Likeness::Medium}) {
    SCOPED_TRACE(static_cast<int>(level));
    // None of these may group at either level, not even the plain white PNG and its grainy JPEG.
    EXPECT_EQ(GroupedPaths(different, level), Groups{});
  }
  // The same file twice is still a copy.
  const std::vector<GroupedPicture> same = {{"dot.png", PlainWithMark(255, 0, 10, 50, 1), 350},
                                            {"copy.png", PlainWithMark(255, 0, 10, 50, 1), 350}};
  // The pixels and file size are the same, so the tie is broken by path: copy.png comes before
  // dot.png.
  EXPECT_EQ(GroupedPaths(same, Likeness::High), (Groups{{"copy.png", "dot.png"}}));
}

// a * (the blobs of one scene) and a * (those of another) laid on a common scene; the third
// picture has half of each.
PictureSample ChainLink(const PictureSample& base, const PictureSample& first,
                        const PictureSample& second, double firstShare, double secondShare) {
  PictureSample link = base;
  for (std::size_t index = 0; index < link.grey.size(); ++index) {
    // Each grey value is the base's, plus each other scene's distance from mid-grey 128 scaled by
    // its share. With both shares 0, the base is passed through DrawnGrey unchanged in value.
    link.grey[index] = DrawnGrey(base.grey[index] + firstShare * (first.grey[index] - 128.0) +
                                 secondShare * (second.grey[index] - 128.0));
  }
  return link;
}

TEST(PictureGrouping, LikeAndLikeDoesNotMakeAChain) {
  // Find how much of two other scenes to lay on a third so that A is like B and B like C, but A
  // is not like C.
  const PictureSample base = DrawnScene(31);
  const PictureSample first = DrawnScene(32);
  const PictureSample second = DrawnScene(33);
  std::optional<double> chaining;
  // Tries shares from 0.05 upward in steps of 0.01, stopping at the first one where A matches B
  // and B matches C at High, but A does not match C.
  for (double share = 0.05; share < 1.0 && !chaining; share += 0.01) {
    const PictureFeatures a = FeaturesOf(ChainLink(base, first, second, share, 0));
    const PictureFeatures b = FeaturesOf(ChainLink(base, first, second, share / 2, share / 2));
    const PictureFeatures c = FeaturesOf(ChainLink(base, first, second, 0, share));
    if (MatchingLikeness(a, b, Likeness::High) && MatchingLikeness(b, c, Likeness::High) &&
        !MatchingLikeness(a, c, Likeness::High)) {
      chaining = share;
    }
  }
  ASSERT_TRUE(chaining.has_value());
  const double share = *chaining;
  // A, at 3,000,000 pixels, has the most and is the reference; B at 1,920,000 and C at 1,080,000
  // follow.
  std::vector<GroupedPicture> pictures = {
      {"a.jpg", WithSize(ChainLink(base, first, second, share, 0), 2000, 1500)},
      {"b.jpg", WithSize(ChainLink(base, first, second, share / 2, share / 2), 1600, 1200)},
      {"c.jpg", WithSize(ChainLink(base, first, second, 0, share), 1200, 900)},
  };
  // C is like B but not like the reference A, so it is left out: a group holds only pictures like
  // its reference.
  EXPECT_EQ(GroupedPaths(pictures, Likeness::High), (Groups{{"a.jpg", "b.jpg"}}));
  // With B as the reference, both are like it.
  pictures[1].sample = WithSize(pictures[1].sample, 4000, 3000);
  EXPECT_EQ(GroupedPaths(pictures, Likeness::High), (Groups{{"b.jpg", "a.jpg", "c.jpg"}}));
}

TEST(PictureGrouping, TheSamePicturesGiveTheSameGroupsInAnyOrder) {
  std::vector<GroupedPicture> pictures;
  for (unsigned scene = 40; scene < 46; ++scene) {
    const PictureSample original = DrawnScene(scene);
    const std::string name = "scene" + std::to_string(scene);
    pictures.push_back({name + ".png", original, 4000});
    // The grain is seeded from the scene number, so each scene's edited copies carry different
    // grain.
    pictures.push_back({name + "-turned.jpg", TurnedClockwise(Grainy(original, 3, scene)), 3000});
    pictures.push_back({name + "-grain.jpg", Grainy(original, 5, scene + 100), 3000});
    pictures.push_back({name + "-bright.jpg", Retoned(original, [](double g) { return g * 1.1; })});
  }
  // Same pixels and file size, told apart by the path alone.
  pictures.push_back({"twin-b.png", DrawnScene(50)});
  pictures.push_back({"twin-a.png", DrawnScene(50)});
  // Grouping once in this order gives the expected result: six scene groups and the twins' group.
  const Groups expected = GroupedPaths(pictures, Likeness::High);
  ASSERT_EQ(expected.size(), 7U);
  EXPECT_EQ(expected.back(), (std::vector<std::string>{"twin-a.png", "twin-b.png"}));

  // A fixed seed makes the five shuffles the same on every run.
  std::mt19937 random(5);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(pictures.begin(), pictures.end(), random);
    // The groups, their order and the order within each must not depend on the input order.
    EXPECT_EQ(GroupedPaths(pictures, Likeness::High), expected);
  }
}

}  // namespace
}  // namespace corvane::testing
