/*
 * Computes a window's top-left point, centring it on each axis of the work area, or placing it at
 * coordinate 0 where it does not fit.
 */
#include "ui/window_placement.h"

namespace corvane {
namespace {

int PlaceOnAxis(int areaStart, int areaLength, int windowLength) {
  // Too-long window gives absolute 0, not areaStart: an area starting at 1920 with length 100 and
  // window length 300 yields 0.
  if (areaLength < windowLength) return 0;
  return areaStart + (areaLength - windowLength) / 2;
}

}  // namespace

QPoint PlaceInWorkArea(const QRect& workArea, const QSize& window) {
  return {PlaceOnAxis(workArea.left(), workArea.width(), window.width()),
          PlaceOnAxis(workArea.top(), workArea.height(), window.height())};
}

}  // namespace corvane
