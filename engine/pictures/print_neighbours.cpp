#include "engine/pictures/print_neighbours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "engine/pictures/picture_orientation.h"
#include "engine/pictures/print_bits.h"

namespace corvane {
namespace {

constexpr int kPartCount = 16;
constexpr std::size_t kPartKeys = std::size_t{1} << 16U;

std::uint32_t PartOf(const PicturePrint& print, int part) {
  const auto index = static_cast<unsigned>(part);
  return static_cast<std::uint32_t>((print.bits[index / 4U] >> ((index % 4U) * 16U)) & 0xffffU);
}

using OrientedPrints = std::array<PicturePrint, kPictureOrientationCount>;

OrientedPrints AllOrientations(const PicturePrint& print) {
  OrientedPrints oriented;
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    oriented[static_cast<std::size_t>(index)] = OrientedPrint(print, OrientationAt(index));
  }
  return oriented;
}

// The turn that undoes OrientationAt(index): a transpose between the mirrors swaps them.
int InverseOrientation(int index) {
  const PictureOrientation orientation = OrientationAt(index);
  if (!orientation.transpose) {
    return index;
  }
  return 4 + (orientation.mirrorTopBottom ? 1 : 0) + (orientation.mirrorLeftRight ? 2 : 0);
}

// The nearest turn of `first` to `second`, given the turns of `first`.
PrintPair NearestTurn(std::size_t first, std::size_t second, const OrientedPrints& firstTurned,
                      const PicturePrint& secondPrint) {
  PrintPair pair{first, second, std::numeric_limits<int>::max(), 0};
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    const int distance = PrintDistance(firstTurned[static_cast<std::size_t>(index)], secondPrint);
    if (distance < pair.distance) {
      pair.distance = distance;
      pair.orientation = index;
    }
  }
  return pair;
}

// Each part's prints by the part's 16 bits, as one list of print indexes in order of the part's
// value (and of index within one value) with where each value's run starts.
class PartIndex {
 public:
  explicit PartIndex(std::span<const PicturePrint> prints) {
    for (int part = 0; part < kPartCount; ++part) {
      Table& table = tables_[static_cast<std::size_t>(part)];
      table.starts.assign(kPartKeys + 1, 0);
      for (const PicturePrint& print : prints) {
        ++table.starts[PartOf(print, part) + 1];
      }
      for (std::size_t key = 0; key < kPartKeys; ++key) {
        table.starts[key + 1] += table.starts[key];
      }
      table.prints.resize(prints.size());
      std::vector<std::uint32_t> next(table.starts.begin(), table.starts.end() - 1);
      for (std::size_t index = 0; index < prints.size(); ++index) {
        table.prints[next[PartOf(prints[index], part)]++] = static_cast<std::uint32_t>(index);
      }
    }
  }

  // The indexes of the prints whose part has this value, lowest first.
  std::span<const std::uint32_t> WithPart(int part, std::uint32_t key) const {
    const Table& table = tables_[static_cast<std::size_t>(part)];
    return std::span<const std::uint32_t>(table.prints)
        .subspan(table.starts[key], table.starts[key + 1] - table.starts[key]);
  }

 private:
  struct Table {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> prints;
  };
  std::array<Table, kPartCount> tables_;
};

// Every 16-bit change of at most `bits` bits.
std::vector<std::uint32_t> ChangesWithin(int bits) {
  std::vector<std::uint32_t> changes;
  for (std::uint32_t change = 0; change < kPartKeys; ++change) {
    if (std::popcount(change) <= bits) {
      changes.push_back(change);
    }
  }
  return changes;
}

}  // namespace

std::vector<PrintPair> NearPrintPairs(std::span<const PicturePrint> prints, int radius) {
  std::vector<PrintPair> pairs;
  if (radius < 0 || prints.size() < 2) {
    return pairs;
  }
  const PartIndex index(prints);
  const std::vector<std::uint32_t> changes = ChangesWithin(radius / kPartCount);
  // The query that last found each print near it: a print met again in another part or turn is
  // already counted.
  std::vector<std::size_t> foundBy(prints.size(), std::numeric_limits<std::size_t>::max());
  std::vector<PrintPair> found;

  for (std::size_t second = 1; second < prints.size(); ++second) {
    const OrientedPrints turned = AllOrientations(prints[second]);
    found.clear();
    for (int turn = 0; turn < kPictureOrientationCount; ++turn) {
      const PicturePrint& query = turned[static_cast<std::size_t>(turn)];
      for (int part = 0; part < kPartCount; ++part) {
        const std::uint32_t key = PartOf(query, part);
        for (const std::uint32_t change : changes) {
          // Each run is in index order: the prints before this one end it.
          for (const std::uint32_t first : index.WithPart(part, key ^ change)) {
            if (first >= second) {
              break;
            }
            if (foundBy[first] == second || PrintDistance(query, prints[first]) > radius) {
              continue;
            }
            foundBy[first] = second;
            // The distance of `second` turned by t to `first` is that of `first` turned back
            // to `second`.
            PrintPair pair{first, second, std::numeric_limits<int>::max(), 0};
            for (int back = 0; back < kPictureOrientationCount; ++back) {
              const int distance =
                  PrintDistance(turned[static_cast<std::size_t>(back)], prints[first]);
              const int orientation = InverseOrientation(back);
              if (distance < pair.distance ||
                  (distance == pair.distance && orientation < pair.orientation)) {
                pair.distance = distance;
                pair.orientation = orientation;
              }
            }
            found.push_back(pair);
          }
        }
      }
    }
    pairs.insert(pairs.end(), found.begin(), found.end());
  }
  std::sort(pairs.begin(), pairs.end(), [](const PrintPair& a, const PrintPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return pairs;
}

std::vector<PrintPair> NearPrintPairsComparingAll(std::span<const PicturePrint> prints,
                                                  int radius) {
  std::vector<PrintPair> pairs;
  for (std::size_t first = 0; first < prints.size(); ++first) {
    const OrientedPrints turned = AllOrientations(prints[first]);
    for (std::size_t second = first + 1; second < prints.size(); ++second) {
      const PrintPair pair = NearestTurn(first, second, turned, prints[second]);
      if (pair.distance <= radius) {
        pairs.push_back(pair);
      }
    }
  }
  return pairs;
}

}  // namespace corvane
