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

// The distance counted on the bits set in `compared` alone.
inline int PrintDistance(const PicturePrint& a, const PicturePrint& b,
                         const PicturePrint& compared) {
  int distance = 0;
  for (std::size_t word = 0; word < a.bits.size(); ++word) {
    distance += std::popcount((a.bits[word] ^ b.bits[word]) & compared.bits[word]);
  }
  return distance;
}

inline constexpr PicturePrint kAllPrintBits{
    {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}}};

// The bits of the side x side lowest frequencies: the coarse shape of the picture, which a crop
// or a shift changes far less than the finer frequencies. Every turn and mirror keeps them among
// themselves.
inline PicturePrint LowFrequencyBits(int side) {
  PicturePrint bits;
  for (int v = 0; v < side; ++v) {
    for (int u = 0; u < side; ++u) {
      SetPrintBit(bits, PrintBitIndex(u, v), true);
    }
  }
  return bits;
}

}  // namespace corvane
