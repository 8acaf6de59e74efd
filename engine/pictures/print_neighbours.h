#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/pictures/picture_features.h"
#include "engine/pictures/print_bits.h"

namespace corvane {

// Two prints within the distance asked, in some turn or mirror: the second's print is `distance`
// bits from the first's turned by OrientationAt(orientation), the nearest of the eight (the lowest
// index among equals).
struct PrintPair {
  std::size_t first = 0;  // first < second
  std::size_t second = 0;
  int distance = 0;
  int orientation = 0;
  friend bool operator==(const PrintPair&, const PrintPair&) = default;
};

// Every pair of prints within `radius` bits in any of the eight turns and mirrors, counting the
// bits set in `compared` alone (a set that the turns keep among themselves, such as
// LowFrequencyBits), ordered by first, then second: exactly the pairs that comparing all with all
// gives, far sooner. The prints are indexed in parts of 16 bits; two prints within radius bits
// agree within radius / m bits on one of the m parts at least, so only the prints near a print's
// parts are compared with it.
std::vector<PrintPair> NearPrintPairs(std::span<const PicturePrint> prints, int radius,
                                      const PicturePrint& compared = kAllPrintBits);

// The same by comparing every print with every other: the measure the index is held to.
std::vector<PrintPair> NearPrintPairsComparingAll(std::span<const PicturePrint> prints, int radius,
                                                  const PicturePrint& compared = kAllPrintBits);

}  // namespace corvane
