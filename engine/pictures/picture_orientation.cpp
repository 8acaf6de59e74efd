/*
 * Maps the eight turns and mirrors of a square onto index arithmetic. Each turned grey pixel is
 * read from its source index, and each turned print bit is read from its transposed bit, with its
 * sign flipped by the mirrors.
 */
#include "engine/pictures/picture_orientation.h"

#include <cstddef>

#include "engine/pictures/print_bits.h"

namespace corvane {

PictureOrientation OrientationAt(int index) {
  const auto bits = static_cast<unsigned>(index);
  // Bit 4 transposes, bit 1 mirrors left to right and bit 2 mirrors top to bottom. So index 0 is
  // the picture as it is, 5 is the 90-degree clockwise turn and 3 is the 180-degree turn.
  return {(bits & 4U) != 0, (bits & 1U) != 0, (bits & 2U) != 0};
}

int OrientedSourceIndex(int x, int y, int side, PictureOrientation orientation) {
  // The mirrors were applied last, so they are undone first. For example, at side 4 with only left
  // to right, (0, 0) reads index 3.
  const int beforeMirrorX = orientation.mirrorLeftRight ? side - 1 - x : x;
  const int beforeMirrorY = orientation.mirrorTopBottom ? side - 1 - y : y;
  if (orientation.transpose) {
    return beforeMirrorX * side + beforeMirrorY;
  }
  return beforeMirrorY * side + beforeMirrorX;
}

PicturePrint OrientedPrint(const PicturePrint& print, PictureOrientation orientation) {
  PicturePrint turned;
  for (int v = 0; v < kPrintSide; ++v) {
    for (int u = 0; u < kPrintSide; ++u) {
      // Under a transpose, bit (u, v) takes its value from (v, u).
      const int from = orientation.transpose ? PrintBitIndex(v, u) : PrintBitIndex(u, v);
      // A mirror along a direction flips the sign of the odd frequencies along it.
      const bool flipped = (orientation.mirrorLeftRight && (u % 2) == 1) !=
                           (orientation.mirrorTopBottom && (v % 2) == 1);
      // The != on two bools is an exclusive or: with both mirrors at u = v = 1 the two sign flips
      // cancel.
      SetPrintBit(turned, PrintBitIndex(u, v), PrintBit(print, from) != flipped);
    }
  }
  return turned;
}

PictureThumbnail OrientedThumbnail(const PictureThumbnail& thumbnail,
                                   PictureOrientation orientation) {
  constexpr int kSide = PictureFeatures::kThumbnailSide;
  PictureThumbnail turned{};
  std::size_t next = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      turned[next++] =
          thumbnail[static_cast<std::size_t>(OrientedSourceIndex(x, y, kSide, orientation))];
    }
  }
  return turned;
}

}  // namespace corvane
