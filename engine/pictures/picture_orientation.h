#pragma once

#include <array>
#include <cstdint>

#include "engine/pictures/picture_features.h"

namespace corvane {

// One of the eight ways to turn or mirror a square picture: first swap its rows and columns
// (transpose), then mirror it left to right, then top to bottom. Turning by 90 degrees clockwise
// is transpose then left to right; by 180, both mirrors.
struct PictureOrientation {
  bool transpose = false;
  bool mirrorLeftRight = false;
  bool mirrorTopBottom = false;
  friend bool operator==(const PictureOrientation&, const PictureOrientation&) = default;
};

inline constexpr int kPictureOrientationCount = 8;

// The eight, the picture as it is first.
PictureOrientation OrientationAt(int index);

// The print of the picture turned or mirrored, from its print alone: each bit is the sign of one
// frequency of the picture, so a mirror flips the bits of the odd frequencies along it and a
// transpose swaps the two frequencies of each bit.
PicturePrint OrientedPrint(const PicturePrint& print, PictureOrientation orientation);

using PictureThumbnail = decltype(PictureFeatures::thumbnail);

// The thumbnail turned or mirrored as the picture is.
PictureThumbnail OrientedThumbnail(const PictureThumbnail& thumbnail,
                                   PictureOrientation orientation);

// The grey pixel of the turned or mirrored square of `side` at (x, y) comes from this index of
// the square as it was (row by row).
int OrientedSourceIndex(int x, int y, int side, PictureOrientation orientation);

}  // namespace corvane
