#pragma once

// Grey samples drawn by the tests: soft scenes of blobs and gradients, and their turns, mirrors
// and edits, written out pixel by pixel so that they do not lean on the code they test.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/pictures/picture_sample.h"

namespace corvane::testing {

constexpr int kDrawnSide = kPictureSampleSide;

inline std::uint8_t DrawnGrey(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

inline std::uint8_t& DrawnPixel(PictureSample& sample, int x, int y) {
  return sample.grey[static_cast<std::size_t>(y * kDrawnSide + x)];
}

inline std::uint8_t DrawnPixel(const PictureSample& sample, int x, int y) {
  return sample.grey[static_cast<std::size_t>(y * kDrawnSide + x)];
}

// A scene of its own for each seed: a slant of light, a few soft blobs and hard-edged boxes, light
// and dark, as rich in fine detail as a photograph's sample.
inline PictureSample DrawnScene(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double slantX = unit(random) * 80 - 40;
  const double slantY = unit(random) * 80 - 40;
  struct Blob {
    double x, y, radius, strength;
  };
  std::vector<Blob> blobs;
  for (int count = 0; count < 6; ++count) {
    blobs.push_back({unit(random) * kDrawnSide, unit(random) * kDrawnSide, 4 + unit(random) * 14,
                     unit(random) * 160 - 80});
  }
  struct Box {
    int left, top, right, bottom;
    double strength;
  };
  std::vector<Box> boxes;
  std::uniform_int_distribution<int> place(0, kDrawnSide - 1);
  for (int count = 0; count < 8; ++count) {
    const int left = place(random);
    const int top = place(random);
    boxes.push_back({left, top, left + 3 + place(random) / 3, top + 3 + place(random) / 3,
                     unit(random) * 100 - 50});
  }
  PictureSample sample;
  sample.width = 640;
  sample.height = 480;
  for (int y = 0; y < kDrawnSide; ++y) {
    for (int x = 0; x < kDrawnSide; ++x) {
      double value = 128 + slantX * (x - 32) / 32.0 + slantY * (y - 32) / 32.0;
      for (const Blob& blob : blobs) {
        const double distance2 = (x - blob.x) * (x - blob.x) + (y - blob.y) * (y - blob.y);
        value += blob.strength * std::exp(-distance2 / (2 * blob.radius * blob.radius));
      }
      for (const Box& box : boxes) {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
          value += box.strength;
        }
      }
      DrawnPixel(sample, x, y) = DrawnGrey(value);
    }
  }
  return sample;
}

// Turned a quarter clockwise: the new top row is the old left column, read upwards.
inline PictureSample TurnedClockwise(const PictureSample& sample) {
  PictureSample turned = sample;
  std::swap(turned.width, turned.height);
  for (int y = 0; y < kDrawnSide; ++y) {
    for (int x = 0; x < kDrawnSide; ++x) {
      DrawnPixel(turned, x, y) = DrawnPixel(sample, y, kDrawnSide - 1 - x);
    }
  }
  return turned;
}

inline PictureSample MirroredLeftRight(const PictureSample& sample) {
  PictureSample mirrored = sample;
  for (int y = 0; y < kDrawnSide; ++y) {
    for (int x = 0; x < kDrawnSide; ++x) {
      DrawnPixel(mirrored, x, y) = DrawnPixel(sample, kDrawnSide - 1 - x, y);
    }
  }
  return mirrored;
}

// Each grey level g becomes f(g).
template <typename Change>
PictureSample Retoned(const PictureSample& sample, Change change) {
  PictureSample changed = sample;
  for (std::uint8_t& grey : changed.grey) {
    grey = DrawnGrey(change(static_cast<double>(grey)));
  }
  return changed;
}

// Grain of the given strength, as a recompression leaves.
inline PictureSample Grainy(const PictureSample& sample, double strength, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> grain(0.0, strength);
  PictureSample changed = sample;
  for (std::uint8_t& grey : changed.grey) {
    grey = DrawnGrey(grey + grain(random));
  }
  return changed;
}

// A plain picture of one grey with a mark of `side` pixels at (x, y) in another.
inline PictureSample PlainWithMark(std::uint8_t background, std::uint8_t mark, int x, int y,
                                   int side) {
  PictureSample sample;
  sample.width = 1000;
  sample.height = 1000;
  sample.grey.fill(background);
  for (int dy = 0; dy < side; ++dy) {
    for (int dx = 0; dx < side; ++dx) {
      DrawnPixel(sample, x + dx, y + dy) = mark;
    }
  }
  return sample;
}

}  // namespace corvane::testing
