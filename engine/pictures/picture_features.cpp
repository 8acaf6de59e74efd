#include "engine/pictures/picture_features.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/pictures/print_bits.h"

namespace corvane {
namespace {

constexpr int kSampleSide = kPictureSampleSide;
constexpr std::size_t kSampleSize = static_cast<std::size_t>(kSampleSide) * kSampleSide;

// The rows of the orthonormal DCT-II of the sample's side, for the print's lowest frequencies.
using CosineTable = std::array<std::array<double, kSampleSide>, kPrintSide>;

const CosineTable& Cosines() {
  static const CosineTable table = [] {
    CosineTable rows{};
    for (int frequency = 0; frequency < kPrintSide; ++frequency) {
      const double scale = std::sqrt((frequency == 0 ? 1.0 : 2.0) / kSampleSide);
      for (int x = 0; x < kSampleSide; ++x) {
        rows[static_cast<std::size_t>(frequency)][static_cast<std::size_t>(x)] =
            scale * std::cos(std::numbers::pi * (2.0 * x + 1.0) * frequency / (2.0 * kSampleSide));
      }
    }
    return rows;
  }();
  return table;
}

using Frequencies = std::array<double, kPrintBitCount>;

// The 16 x 16 lowest frequencies of the sample with its mean taken away; rows first, then columns.
Frequencies LowFrequencies(const PictureSample& sample) {
  double sum = 0;
  for (const std::uint8_t grey : sample.grey) {
    sum += grey;
  }
  const double mean = sum / static_cast<double>(kSampleSize);
  const CosineTable& cosines = Cosines();

  std::array<std::array<double, kPrintSide>, kSampleSide> alongRows{};
  for (std::size_t y = 0; y < kSampleSide; ++y) {
    for (std::size_t u = 0; u < kPrintSide; ++u) {
      double total = 0;
      for (std::size_t x = 0; x < kSampleSide; ++x) {
        total += (sample.grey[y * kSampleSide + x] - mean) * cosines[u][x];
      }
      alongRows[y][u] = total;
    }
  }
  Frequencies frequencies{};
  for (std::size_t v = 0; v < kPrintSide; ++v) {
    for (std::size_t u = 0; u < kPrintSide; ++u) {
      double total = 0;
      for (std::size_t y = 0; y < kSampleSide; ++y) {
        total += alongRows[y][u] * cosines[v][y];
      }
      frequencies[v * kPrintSide + u] = total;
    }
  }
  frequencies[0] = 0;  // the mean, gone: its bit stays 0 in every print
  return frequencies;
}

// The sign of each frequency. A sign, unlike a comparison with the median, turns with the picture
// exactly: see OrientedPrint.
PicturePrint SignsOf(const Frequencies& frequencies) {
  PicturePrint print;
  for (int index = 0; index < kPrintBitCount; ++index) {
    SetPrintBit(print, index, frequencies[static_cast<std::size_t>(index)] > 0);
  }
  return print;
}

// The spread of the low frequencies' picture in 1/16 grey levels (its root mean square about the
// mean): near nothing for a plain or almost empty picture, whose signs are noise.
std::uint16_t DetailOf(const Frequencies& frequencies) {
  double energy = 0;
  for (const double frequency : frequencies) {
    energy += frequency * frequency;
  }
  const double spread = std::sqrt(energy / static_cast<double>(kSampleSize));
  return static_cast<std::uint16_t>(std::clamp(std::lround(spread * 16.0), 0L, 65535L));
}

decltype(PictureFeatures::thumbnail) ThumbnailOf(const PictureSample& sample) {
  constexpr std::size_t kSide = PictureFeatures::kThumbnailSide;
  constexpr std::size_t kBlock = kSampleSide / kSide;
  constexpr std::size_t kCount = kBlock * kBlock;
  decltype(PictureFeatures::thumbnail) thumbnail{};
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      std::size_t total = 0;
      for (std::size_t dy = 0; dy < kBlock; ++dy) {
        for (std::size_t dx = 0; dx < kBlock; ++dx) {
          total += sample.grey[(y * kBlock + dy) * kSampleSide + x * kBlock + dx];
        }
      }
      thumbnail[y * kSide + x] = static_cast<std::uint8_t>((total + kCount / 2) / kCount);
    }
  }
  return thumbnail;
}

}  // namespace

PictureFeatures FeaturesOf(const PictureSample& sample) {
  const Frequencies frequencies = LowFrequencies(sample);
  PictureFeatures features;
  features.print = SignsOf(frequencies);
  features.detail = DetailOf(frequencies);
  features.thumbnail = ThumbnailOf(sample);
  return features;
}

}  // namespace corvane
