#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane {

// Where the main window first appears: centred in the work area on each axis where it fits,
// at coordinate 0 of the screen on an axis where it does not.
QPoint PlaceInWorkArea(const QRect& workArea, const QSize& window);

}  // namespace corvane
