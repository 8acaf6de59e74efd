/*
 * Shows a fixed-size reminder with a gradient background, two centred texts, a picture that opens
 * the donation page, and one button. A timer ticking once a second counts the button down from
 * kCountdownSeconds, and only when the count reaches zero is the button enabled and labelled
 * Close. Every way of closing asks FormCloseQuery: Escape comes through reject and a close request
 * through closeEvent. It is true only after the button sets CloseAllowed, so the dialog stays up
 * until the button is used.
 */
#include "ui/donation_reminder.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "resources/build_settings.h"
#include "ui/clickable_picture.h"
#include "ui/gradient_panel.h"
#include "ui/pictures.h"
#include "ui/window_placement.h"

namespace corvane {
namespace {

constexpr QRect kRequestPlace(16, 18, 477, 221);
constexpr QRect kPicturePlace(201, 261, 106, 47);
constexpr QRect kVersionNotePlace(65, 325, 379, 51);
constexpr QRect kButtonPlace(190, 402, 129, 30);
constexpr int kTickMs = 1000;

const QColor kSilver(192, 192, 192);

const char* const kRequest =
    "This software is freeware and will always remain free.\n"
    "\n"
    "However, if you want to support the development of this and other\n"
    "software on our website, you are welcome to make a donation via PayPal.\n"
    "\n"
    "Your donation (any amount) will ensure further development\n"
    "of our freeware collection and will help to carry the\n"
    "cost for hosting the freeware collection.\n"
    "\n"
    "After you have made a donation, you will receive a version\n"
    "of this software without this message.\n"
    "\n"
    "Click the button below to make a donation via PayPal in US dollars.";

QFont ArialOfPixelSize(int pixels) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  return font;
}

// A label of centred lines at its place. The place was measured for the lines in another
// system's rendering of the font; where ours needs more room, the label grows downwards and
// evenly to both sides, so that the lines keep their centre and no line is cut.
QLabel* MakeCentredLabel(const QString& text, const QRect& place, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(ArialOfPixelSize(15));
  label->setForegroundRole(QPalette::WindowText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // expandedTo never shrinks the place, so the growth below is zero or more.
  const QSize needed = label->sizeHint().expandedTo(place.size());
  const int growth = needed.width() - place.width();
  // For example, a place 477 wide and a hint 491 wide give a growth of 14: the label starts 7 to
  // the left and is 491 wide. The top stays fixed, so any extra height goes downwards.
  label->setGeometry(place.left() - growth / 2, place.top(), needed.width(), needed.height());
  return label;
}

QString VersionNote() {
  return QStringLiteral(
             "After you have made a donation, you can request a version\n"
             "of this software without this message.\n"
             "To do so, please contact %1.")
      .arg(QString::fromUtf8(kSupportEmail));
}

}  // namespace

DonationReminder::DonationReminder(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("donatefrm"));
  // A small caption bar and no caption buttons at all.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Please Donate"));
  setFont(ArialOfPixelSize(12));
  setFixedSize(kClientSize);

  JvGradient1 = new GradientPanel(Qt::white, kSilver, GradientPanel::Direction::Vertical, this);
  // rect() is the whole client here because the fixed size was set just above.
  JvGradient1->setGeometry(rect());

  Image1 = new ClickablePicture(this);
  Image1->setPixmap(RenderPicture(QStringLiteral("donate.svg"), kPicturePlace.size(),
                                  devicePixelRatioF()));
  Image1->setGeometry(kPicturePlace);
  Image1->OnClick([this] { Image1Click(); });

  Label1 = MakeCentredLabel(QString::fromLatin1(kRequest), kRequestPlace, this);
  Label2 = MakeCentredLabel(VersionNote(), kVersionNotePlace, this);

  // The placeholder text is replaced by the countdown in FormCreate, before the dialog can be
  // shown.
  Button1 = new QPushButton(QStringLiteral("Button1"), this);
  Button1->setGeometry(kButtonPlace);
  Button1->setCursor(Qt::PointingHandCursor);
  connect(Button1, &QPushButton::clicked, this, &DonationReminder::Button1Click);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &DonationReminder::Timer1Timer);
  Timer1->start();

  FormCreate(mainWindow);
}

void DonationReminder::FormCreate(const QWidget* mainWindow) {
  if (mainWindow != nullptr) PlaceOverOwner(*this, *mainWindow);
  CloseAllowed = false;
  Button1->setEnabled(false);
  SecondsLeft = kCountdownSeconds;
  ShowSecondsLeft();
}

void DonationReminder::ShowSecondsLeft() {
  Button1->setText(QStringLiteral("Wait %1 seconds...").arg(SecondsLeft));
}

void DonationReminder::Timer1Timer() {
  // With a count of 10 the ticks show 9 down to 1. The tenth tick reaches zero, stops the timer
  // and enables the button.
  --SecondsLeft;
  if (SecondsLeft != 0) {
    ShowSecondsLeft();
    return;
  }
  Timer1->stop();
  Button1->setText(QStringLiteral("Close"));
  Button1->setEnabled(true);
}

void DonationReminder::Button1Click() {
  // Set before close(), so that closeEvent, reached through close(), lets the dialog go.
  CloseAllowed = true;
  close();
}

// Only a web page is ever opened from here, whatever the build was given.
void DonationReminder::Image1Click() {
  // A string that fails strict parsing, or any scheme other than http and https, opens nothing.
  const QUrl page(QString::fromUtf8(kDonationPage), QUrl::StrictMode);
  if (page.isValid() && (page.scheme() == QLatin1String("https") ||
                         page.scheme() == QLatin1String("http"))) {
    QDesktopServices::openUrl(page);
  }
}

void DonationReminder::reject() {
  // While CloseAllowed is false, Escape leaves the dialog open.
  if (FormCloseQuery()) QDialog::reject();
}

void DonationReminder::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    QDialog::closeEvent(event);
  } else {
    // Ignoring the event keeps the window open, whatever asked it to close.
    event->ignore();
  }
}

}  // namespace corvane
