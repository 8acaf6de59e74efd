#include "ui/window/strip_buttons.h"

#include <QToolButton>

#include "ui/widgets/pictures.h"

namespace corvane {

// A flat button with a picture on one of the strips under the lists.
QToolButton* MakeStripButton(const QString& caption, const QString& picture, const QString& hint,
                             QWidget* strip) {
  auto* button = new QToolButton(strip);
  button->setText(caption);
  button->setIcon(PictureIcon(picture, QSize(16, 16)));
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(kStripButtonSize);
  button->move(kStripButtonPlace);
  return button;
}

// One side of the view switch: a flat button that stays down while its view is shown.
QToolButton* MakeViewButton(const QString& caption, const QString& hint, int left, QWidget* strip) {
  auto* button = new QToolButton(strip);
  button->setText(caption);
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setCheckable(true);
  button->setAutoExclusive(true);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedSize(kViewButtonSize);
  button->move(left, kStripButtonPlace.y());
  return button;
}

}  // namespace corvane
