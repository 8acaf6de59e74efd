#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace corvane {

class ClickablePicture;
class GradientPanel;

// The donation reminder shown on the way out. Its only button becomes usable after ten seconds,
// and nothing else closes it.
class DonationReminder : public QDialog {
  Q_OBJECT
 public:
  static constexpr QSize kClientSize{511, 459};
  static constexpr int kCountdownSeconds = 10;

  // The reminder's widgets and its countdown, for tests to reach.
  struct Parts {
    GradientPanel* background = nullptr;
    ClickablePicture* donatePicture = nullptr;
    QLabel* requestLabel = nullptr;
    QLabel* versionNoteLabel = nullptr;
    QPushButton* closeButton = nullptr;
    QTimer* countdown = nullptr;  // one tick a second
  };

  // Placed over `mainWindow`, which it also belongs to.
  explicit DonationReminder(QWidget* mainWindow);

  const Parts& parts() const { return parts_; }
  // One second less to wait; at none, the button closes the reminder.
  void CountDown();
  // Whether the reminder may close: only once its button was pressed.
  bool MayClose() const { return closeAllowed_; }

  // Escape ends a dialog through here; it is refused like every other way but the button.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Finish();
  void OpenDonationPage();
  void ShowSecondsLeft();

  Parts parts_;
  bool closeAllowed_ = false;
  int secondsLeft_ = kCountdownSeconds;
};

}  // namespace corvane
