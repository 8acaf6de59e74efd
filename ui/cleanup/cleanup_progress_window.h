#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvane {

// The progress of a clean-up, with Cancel. It blocks its window and comes up only when the work
// lasts; it is closed by its owner when the work has ended, never by the user.
class CleanupProgressWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kShowAfterMs = 400;

  struct Parts {
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;
  };

  explicit CleanupProgressWindow(QWidget* parent);

  const Parts& parts() const { return parts_; }
  void ShowProgress(qint64 done, qint64 total);
  // Cancel, Escape and the close box all ask the work to stop.
  void reject() override;

 signals:
  void CancelRequested();

 private:
  Parts parts_;
  QTimer showTimer_;
  bool cancelled_ = false;
};

}  // namespace corvane
