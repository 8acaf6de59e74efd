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

  // Placed over `mainWindow`, which it also belongs to.
  explicit DonationReminder(QWidget* mainWindow);

  ClickablePicture* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Button1 = nullptr;
  QTimer* Timer1 = nullptr;
  GradientPanel* JvGradient1 = nullptr;

  bool CloseAllowed = false;
  int SecondsLeft = kCountdownSeconds;

  void Timer1Timer();
  void Button1Click();
  void Image1Click();
  bool FormCloseQuery() const { return CloseAllowed; }

  // Escape ends a dialog through here; it is refused like every other way but the button.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate(const QWidget* mainWindow);
  void ShowSecondsLeft();
};

}  // namespace corvane
