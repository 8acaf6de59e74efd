/*
 * Makes a label a click target: hand cursor, and the stored action on a left-button release inside
 * it.
 */
#include "ui/widgets/clickable_picture.h"

#include <QMouseEvent>

namespace corvane {

ClickablePicture::ClickablePicture(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Releasing after dragging off the picture, or with no action set, does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      action_) {
    action_();
  }
}

}  // namespace corvane
