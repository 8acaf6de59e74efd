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
                      const PicturePrint& secondPrint, const PicturePrint& compared) {
  PrintPair pair{first, second, std::numeric_limits<int>::max(), 0};
  for (int index = 0; index < kPictureOrientationCount; ++index) {
    const int distance =
        PrintDistance(firstTurned[static_cast<std::size_t>(index)], secondPrint, compared);
    if (distance < pair.distance) {
      pair.distance = distance;
      pair.orientation = index;
    }
  }
  return pair;
}

// Each part's prints by the part's compared bits, as one list of print indexes in order of the
// part's value (and of index within one value) with where each value's run starts.
class PartIndex {
 public:
  PartIndex(std::span<const PicturePrint> prints, const PicturePrint& compared) {
    for (int part = 0; part < kPartCount; ++part) {
      const std::uint32_t partBits = PartOf(compared, part);
      if (partBits == 0) {
        continue;
      }
      Table& table = tables_[static_cast<std::size_t>(part)];
      table.starts.assign(kPartKeys + 1, 0);
      for (const PicturePrint& print : prints) {
        ++table.starts[(PartOf(print, part) & partBits) + 1];
      }
      for (std::size_t key = 0; key < kPartKeys; ++key) {
        table.starts[key + 1] += table.starts[key];
      }
      table.prints.resize(prints.size());
      std::vector<std::uint32_t> next(table.starts.begin(), table.starts.end() - 1);
      for (std::size_t index = 0; index < prints.size(); ++index) {
        table.prints[next[PartOf(prints[index], part) & partBits]++] =
            static_cast<std::uint32_t>(index);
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

// The compared bits of a print side by side from bit 0, so that each part of the index holds 16 of
// them: the distance of two packed prints is that of their compared bits.
PicturePrint Packed(const PicturePrint& print, const PicturePrint& compared) {
  if (compared == kAllPrintBits) {
    return print;
  }
  PicturePrint packed;
  int next = 0;
  for (int bit = 0; bit < kPrintBitCount; ++bit) {
    if (PrintBit(compared, bit)) {
      SetPrintBit(packed, next++, PrintBit(print, bit));
    }
  }
  return packed;
}

OrientedPrints PackedOrientations(const PicturePrint& print, const PicturePrint& compared) {
  OrientedPrints oriented = AllOrientations(print);
  for (PicturePrint& turned : oriented) {
    turned = Packed(turned, compared);
  }
  return oriented;
}

// Every change of at most `count` of a part's compared bits.
std::vector<std::uint32_t> ChangesWithin(std::uint32_t partBits, int count) {
  std::vector<std::uint32_t> changes;
  for (std::uint32_t change = 0; change < kPartKeys; ++change) {
    if ((change & ~partBits) == 0 && std::popcount(change) <= count) {
      changes.push_back(change);
    }
  }
  return changes;
}

}  // namespace

std::vector<PrintPair> NearPrintPairs(std::span<const PicturePrint> prints, int radius,
                                      const PicturePrint& compared) {
  std::vector<PrintPair> pairs;
  if (radius < 0 || prints.size() < 2) {
    return pairs;
  }
  std::vector<PicturePrint> packed;
  packed.reserve(prints.size());
  for (const PicturePrint& print : prints) {
    packed.push_back(Packed(print, compared));
  }
  const PicturePrint packedBits = Packed(compared, compared);
  const PartIndex index(packed, packedBits);
  std::vector<int> partsCompared;
  for (int part = 0; part < kPartCount; ++part) {
    if (PartOf(packedBits, part) != 0) {
      partsCompared.push_back(part);
    }
  }
  if (partsCompared.empty()) {
    return NearPrintPairsComparingAll(prints, radius, compared);
  }
  const int partRadius = radius / static_cast<int>(partsCompared.size());
  std::array<std::vector<std::uint32_t>, kPartCount> changes;
  for (const int part : partsCompared) {
    changes[static_cast<std::size_t>(part)] = ChangesWithin(PartOf(packedBits, part), partRadius);
  }
  // The query that last found each print near it: a print met again in another part or turn is
  // already counted.
  std::vector<std::size_t> foundBy(prints.size(), std::numeric_limits<std::size_t>::max());

  for (std::size_t second = 1; second < prints.size(); ++second) {
    const OrientedPrints turned = PackedOrientations(prints[second], compared);
    for (int turn = 0; turn < kPictureOrientationCount; ++turn) {
      const PicturePrint& query = turned[static_cast<std::size_t>(turn)];
      for (const int part : partsCompared) {
        const std::uint32_t key = PartOf(query, part);
        for (const std::uint32_t change : changes[static_cast<std::size_t>(part)]) {
          // Each run is in index order: the prints before this one end it.
          for (const std::uint32_t first : index.WithPart(part, key ^ change)) {
            if (first >= second) {
              break;
            }
            if (foundBy[first] == second || PrintDistance(query, packed[first]) > radius) {
              continue;
            }
            foundBy[first] = second;
            // The distance of `second` turned by t to `first` is that of `first` turned back
            // to `second`.
            PrintPair pair{first, second, std::numeric_limits<int>::max(), 0};
            for (int back = 0; back < kPictureOrientationCount; ++back) {
              const int distance =
                  PrintDistance(turned[static_cast<std::size_t>(back)], packed[first]);
              const int orientation = InverseOrientation(back);
              if (distance < pair.distance ||
                  (distance == pair.distance && orientation < pair.orientation)) {
                pair.distance = distance;
                pair.orientation = orientation;
              }
            }
            pairs.push_back(pair);
          }
        }
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const PrintPair& a, const PrintPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  return pairs;
}

std::vector<PrintPair> NearPrintPairsComparingAll(std::span<const PicturePrint> prints, int radius,
                                                  const PicturePrint& compared) {
  std::vector<PrintPair> pairs;
  for (std::size_t first = 0; first < prints.size(); ++first) {
    const OrientedPrints turned = AllOrientations(prints[first]);
    for (std::size_t second = first + 1; second < prints.size(); ++second) {
      const PrintPair pair = NearestTurn(first, second, turned, prints[second], compared);
      if (pair.distance <= radius) {
        pairs.push_back(pair);
      }
    }
  }
  return pairs;
}

}  // namespace corvane
