/*
 * Works out where the main window and dialogs first appear, from rectangles and sizes alone. Only
 * PlaceOverOwner moves a widget.
 */
#include "ui/window/window_placement.h"

#include <QWidget>

namespace corvane {
namespace {

// An axis where the window is longer than the area gives 0. Otherwise the window is centred, e.g.
// an area from 0 of 1920 with a window of 800 gives 560.
int PlaceOnAxis(int areaStart, int areaLength, int windowLength) {
  if (areaLength < windowLength) return 0;
  return areaStart + (areaLength - windowLength) / 2;
}

}  // namespace

QPoint PlaceInWorkArea(const QRect& workArea, const QSize& window) {
  return {PlaceOnAxis(workArea.left(), workArea.width(), window.width()),
          PlaceOnAxis(workArea.top(), workArea.height(), window.height())};
}

QPoint CentreOver(const QRect& ownerFrame, const QSize& window) {
  return {ownerFrame.left() + (ownerFrame.width() - window.width()) / 2,
          ownerFrame.top() + (ownerFrame.height() - window.height()) / 2};
}

void PlaceOverOwner(QWidget& dialog, const QWidget& owner) {
  // The owner's frame extra, its frame size minus its client size, is added to the dialog's client
  // size to estimate the dialog's outer size.
  const QSize ownerFrame = owner.frameGeometry().size() - owner.size();
  dialog.move(CentreOver(owner.frameGeometry(), dialog.size() + ownerFrame));
}

}  // namespace corvane
