/*
 * Paints a widget's whole rectangle with a two-colour linear gradient running left to right or top
 * to bottom.
 */
#include "ui/widgets/gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>

namespace corvane {

GradientPanel::GradientPanel(QColor start, QColor stop, Direction direction, QWidget* parent)
    : QWidget(parent), start_(start), stop_(stop), direction_(direction) {}

void GradientPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The end point follows the current size, so the gradient spans the whole widget after every
  // resize.
  const QPointF end =
      direction_ == Direction::Horizontal ? QPointF(width(), 0) : QPointF(0, height());
  QLinearGradient gradient(QPointF(0, 0), end);
  gradient.setColorAt(0, start_);
  gradient.setColorAt(1, stop_);
  painter.fillRect(rect(), gradient);
}

}  // namespace corvane
