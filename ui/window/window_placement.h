#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// Where the main window first appears: centred in the work area on each axis where it fits,
// at coordinate 0 of the screen on an axis where it does not.
QPoint PlaceInWorkArea(const QRect& workArea, const QSize& window);

// Where a dialog goes: centred over its owner's frame, halves rounded towards zero, and left
// there even when that is partly off the screen. Both are outer sizes, frames included.
QPoint CentreOver(const QRect& ownerFrame, const QSize& window);

// Moves a dialog not shown yet to its place over its owner. Until the window manager has framed
// the dialog, its frame is taken to be as wide as the owner's.
void PlaceOverOwner(QWidget& dialog, const QWidget& owner);

}  // namespace corvane
