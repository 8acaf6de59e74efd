#pragma once

#include <QLabel>
#include <functional>

namespace corvane {

// A picture that acts when it is clicked, with the hand cursor over it.
class ClickablePicture : public QLabel {
  Q_OBJECT
 public:
  explicit ClickablePicture(QWidget* parent = nullptr);

  void OnClick(std::function<void()> action) { action_ = std::move(action); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> action_;
};

}  // namespace corvane
