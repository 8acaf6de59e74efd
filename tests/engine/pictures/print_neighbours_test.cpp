// The search for near prints finds exactly what comparing every print with every other finds.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/pictures/picture_orientation.h"
#include "engine/pictures/print_bits.h"
#include "engine/pictures/print_neighbours.h"

namespace corvane::testing {
namespace {

PicturePrint RandomPrint(std::mt19937_64& random) {
  PicturePrint print;
  for (std::uint64_t& word : print.bits) {
    word = random();
  }
  return print;
}

PicturePrint WithBitsFlipped(PicturePrint print, int count, std::mt19937_64& random) {
  std::vector<int> bits(kPrintBitCount);
  for (int index = 0; index < kPrintBitCount; ++index) {
    bits[static_cast<std::size_t>(index)] = index;
  }
  std::shuffle(bits.begin(), bits.end(), random);
  for (int flip = 0; flip < count; ++flip) {
    const int bit = bits[static_cast<std::size_t>(flip)];
    SetPrintBit(print, bit, !PrintBit(print, bit));
  }
  return print;
}

// Random prints with near ones planted, turned and mirrored, at distances about the radius; and
// prints that are alike in most parts but one, where a careless index misses them.
std::vector<PicturePrint> PrintsWithNearOnes(int radius, std::mt19937_64& random) {
  std::vector<PicturePrint> prints;
  for (int count = 0; count < 1500; ++count) {
    prints.push_back(RandomPrint(random));
  }
  std::uniform_int_distribution<int> near(0, radius + 3);
  std::uniform_int_distribution<int> turn(0, kPictureOrientationCount - 1);
  std::uniform_int_distribution<std::size_t> some(0, prints.size() - 1);
  for (int count = 0; count < 300; ++count) {
    const PicturePrint& original = prints[some(random)];
    prints.push_back(WithBitsFlipped(OrientedPrint(original, OrientationAt(turn(random))),
                                     near(random), random));
  }
  // All the changes in one part of 16 bits: the other parts agree exactly.
  for (int count = 0; count < 20; ++count) {
    PicturePrint packed = prints[some(random)];
    packed.bits[1] ^= 0xffffULL << 16U;
    prints.push_back(packed);
  }
  prints.push_back(prints.front());  // the same print twice
  std::shuffle(prints.begin(), prints.end(), random);
  return prints;
}

TEST(PrintNeighbours, FindExactlyThePairsThatComparingAllFinds) {
  std::mt19937_64 random(35);
  struct Case {
    int radius;
    PicturePrint compared;
  };
  // The whole print, and its coarse bits alone (packed into fewer, fuller parts).
  const std::vector<Case> cases = {{0, kAllPrintBits},        {17, kAllPrintBits},
                                   {31, kAllPrintBits},       {48, kAllPrintBits},
                                   {16, LowFrequencyBits(8)}, {7, LowFrequencyBits(5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const std::vector<PicturePrint> prints = PrintsWithNearOnes(c.radius, random);
    const std::vector<PrintPair> expected =
        NearPrintPairsComparingAll(prints, c.radius, c.compared);
    EXPECT_GT(expected.size(), 50U);
    EXPECT_EQ(NearPrintPairs(prints, c.radius, c.compared), expected);
  }
}

TEST(PrintNeighbours, NameTheTurnThatBringsThePrintsTogether) {
  std::mt19937_64 random(36);
  const PicturePrint original = RandomPrint(random);
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    SCOPED_TRACE(index);
    const std::vector<PicturePrint> prints = {
        original, WithBitsFlipped(OrientedPrint(original, OrientationAt(index)), 5, random)};
    const std::vector<PrintPair> pairs = NearPrintPairs(prints, 20);
    ASSERT_EQ(pairs.size(), 1U);
    EXPECT_EQ(pairs[0], (PrintPair{0, 1, 5, index}));
  }
}

}  // namespace
}  // namespace corvane::testing
