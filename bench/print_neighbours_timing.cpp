// Times the search for near picture prints against comparing every print with every other.
// Usage: print_neighbours_timing [PRINTS [PLANTED [SUBSET [RADIUS]]]]
// (defaults: 1000000 random prints, 10000 near pairs planted among them, all pairs timed on a
// subset of 20000, the radius of the default likeness).
// The planted copies are turned or mirrored and differ in up to RADIUS bits. Comparing all pairs
// of a million prints would take days, so it is timed on the subset and scaled by the number of
// pairs, n (n - 1) / 2; the index is timed on the subset too, for a like-for-like ratio there.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/pictures/picture_likeness.h"
#include "engine/pictures/picture_orientation.h"
#include "engine/pictures/print_bits.h"
#include "engine/pictures/print_neighbours.h"

namespace {

using corvane::PicturePrint;

PicturePrint RandomPrint(std::mt19937_64& random) {
  PicturePrint print;
  for (std::uint64_t& word : print.bits) {
    word = random();
  }
  return print;
}

PicturePrint NearCopy(const PicturePrint& original, int radius, std::mt19937_64& random) {
  std::uniform_int_distribution<int> turn(0, corvane::kPictureOrientationCount - 1);
  std::uniform_int_distribution<int> flips(0, radius);
  std::uniform_int_distribution<int> bit(0, corvane::kPrintBitCount - 1);
  PicturePrint copy = corvane::OrientedPrint(original, corvane::OrientationAt(turn(random)));
  const int count = flips(random);
  for (int flip = 0; flip < count; ++flip) {
    const int at = bit(random);  // may flip one twice: nearer still
    corvane::SetPrintBit(copy, at, !corvane::PrintBit(copy, at));
  }
  return copy;
}

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t Argument(int argc, char** argv, int index, std::size_t fallback) {
  return argc > index ? std::strtoull(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = Argument(argc, argv, 1, 1'000'000);
  const std::size_t planted = Argument(argc, argv, 2, 10'000);
  const std::size_t subset = std::min(count, Argument(argc, argv, 3, 20'000));
  const int radius = static_cast<int>(Argument(
      argc, argv, 4,
      static_cast<std::size_t>(corvane::ThresholdsOf(corvane::Likeness::High).printDistance)));

  std::mt19937_64 random(2026);
  std::vector<PicturePrint> prints;
  prints.reserve(count + planted);
  for (std::size_t index = 0; index < count; ++index) {
    prints.push_back(RandomPrint(random));
  }
  std::uniform_int_distribution<std::size_t> some(0, count - 1);
  std::vector<std::pair<std::size_t, std::size_t>> plantedPairs;
  for (std::size_t index = 0; index < planted; ++index) {
    const std::size_t original = some(random);
    plantedPairs.emplace_back(original, prints.size());
    prints.push_back(NearCopy(prints[original], radius, random));
  }

  std::vector<corvane::PrintPair> pairs;
  const double indexSeconds = Seconds([&] { pairs = corvane::NearPrintPairs(prints, radius); });
  std::size_t found = 0;
  for (const auto& [first, second] : plantedPairs) {
    const auto at =
        std::lower_bound(pairs.begin(), pairs.end(), corvane::PrintPair{first, second},
                         [](const corvane::PrintPair& a, const corvane::PrintPair& b) {
                           return a.first != b.first ? a.first < b.first : a.second < b.second;
                         });
    if (at != pairs.end() && at->first == first && at->second == second) {
      ++found;
    }
  }

  const std::span<const PicturePrint> part(prints.data(), subset);
  std::vector<corvane::PrintPair> subsetPairs;
  const double subsetAllSeconds =
      Seconds([&] { subsetPairs = corvane::NearPrintPairsComparingAll(part, radius); });
  std::vector<corvane::PrintPair> subsetIndexPairs;
  const double subsetIndexSeconds =
      Seconds([&] { subsetIndexPairs = corvane::NearPrintPairs(part, radius); });

  const double total = static_cast<double>(prints.size());
  const double scale =
      total * (total - 1) / (static_cast<double>(subset) * (static_cast<double>(subset) - 1.0));
  const double allSeconds = subsetAllSeconds * scale;
  std::printf("prints %zu (%zu planted near pairs), radius %d bits\n", prints.size(), planted,
              radius);
  std::printf("index search: %.2f s, %zu pairs, planted found %zu of %zu\n", indexSeconds,
              pairs.size(), found, planted);
  std::printf("all pairs on %zu prints: %.2f s (index there: %.3f s, same pairs: %s)\n", subset,
              subsetAllSeconds, subsetIndexSeconds, subsetPairs == subsetIndexPairs ? "yes" : "NO");
  std::printf("all pairs scaled to %zu prints (x %.0f): %.0f s\n", prints.size(), scale,
              allSeconds);
  std::printf("ratio index / all pairs: %.5f\n", indexSeconds / allSeconds);
  return found == planted && subsetPairs == subsetIndexPairs ? 0 : 1;
}
