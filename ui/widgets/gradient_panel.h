#pragma once

#include <QColor>
#include <QWidget>

namespace corvane {

// A borderless band filled with a gradient; other widgets lie on it.
class GradientPanel : public QWidget {
  Q_OBJECT
 public:
  enum class Direction { Horizontal, Vertical };

  GradientPanel(QColor start, QColor stop, Direction direction, QWidget* parent = nullptr);

  QColor StartColor() const { return start_; }
  QColor StopColor() const { return stop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor start_;
  QColor stop_;
  Direction direction_;
};

}  // namespace corvane
