#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/pictures/picture_features.h"

namespace corvane {

// A print holds one bit for each of the 16 x 16 lowest frequencies of the picture: bit
// v * 16 + u for u cycles across and v cycles down.
inline constexpr int kPrintSide = 16;
inline constexpr int kPrintBitCount = kPrintSide * kPrintSide;

constexpr int PrintBitIndex(int u, int v) { return v * kPrintSide + u; }

inline bool PrintBit(const PicturePrint& print, int index) {
  const auto bit = static_cast<unsigned>(index);
  return ((print.bits[bit / 64U] >> (bit % 64U)) & 1U) != 0;
}

inline void SetPrintBit(PicturePrint& print, int index, bool value) {
  const auto bit = static_cast<unsigned>(index);
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64U);
  if (value) {
    print.bits[bit / 64U] |= mask;
  } else {
    print.bits[bit / 64U] &= ~mask;
  }
}

inline int PrintDistance(const PicturePrint& a, const PicturePrint& b) {
  int distance = 0;
  for (std::size_t word = 0; word < a.bits.size(); ++word) {
    distance += std::popcount(a.bits[word] ^ b.bits[word]);
  }
  return distance;
}

}  // namespace corvane
