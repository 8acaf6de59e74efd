/*
 * Builds the reminder as a fixed-size dialog laid out at absolute places: a gradient background, a
 * donate picture, two centred labels and a close button. The button starts disabled and shows the
 * seconds left. A one-second timer drives CountDown until the count reaches zero, then enables the
 * button. Escape goes through reject and the window's own close goes through closeEvent, and both
 * are refused until Finish sets closeAllowed_. Only the button's click reaches Finish. Clicking
 * the picture opens the donation page through the desktop.
 */
#include "ui/window/donation_reminder.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "resources/build_settings.h"
#include "ui/widgets/clickable_picture.h"
#include "ui/widgets/gradient_panel.h"
#include "ui/widgets/pictures.h"
#include "ui/window/window_placement.h"

namespace corvane {
namespace {

// The places are pixel rectangles inside the fixed client area of kClientSize, measured from its
// top-left corner.
constexpr QRect kRequestPlace(16, 18, 477, 221);
constexpr QRect kPicturePlace(201, 261, 106, 47);
constexpr QRect kVersionNotePlace(65, 325, 379, 51);
constexpr QRect kButtonPlace(190, 402, 129, 30);
constexpr int kTickMs = 1000;

const QColor kSilver(192, 192, 192);

const char* const kRequest =
    QT_TRANSLATE_NOOP("corvane::DonationReminder",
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
                      "Click the button below to make a donation via PayPal in US dollars.");

// The size is set in pixels, not points, so the text is measured in the same unit as the pixel
// places above.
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
  // expandedTo never shrinks the label below its place, so growth is zero or more.
  const QSize needed = label->sizeHint().expandedTo(place.size());
  // For example, a hint 497 pixels wide for a place 477 wide gives a growth of 20, and the label
  // moves 10 pixels left. With an odd growth such as 21, the label moves 10 left and the extra
  // pixel goes to the right.
  const int growth = needed.width() - place.width();
  label->setGeometry(place.left() - growth / 2, place.top(), needed.width(), needed.height());
  return label;
}

QString VersionNote() {
  return DonationReminder::tr(
             "After you have made a donation, you can request a version\n"
             "of this software without this message.\n"
             "To do so, please contact %1.")
      .arg(QString::fromUtf8(kSupportEmail));
}

}  // namespace

DonationReminder::DonationReminder(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("DonationReminder"));
  // A small caption bar and no caption buttons at all.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(tr("Please Donate"));
  setFont(ArialOfPixelSize(12));
  // The size is fixed because every child below is placed at an absolute spot in this area.
  setFixedSize(kClientSize);

  // The panel is created before the other children, so Qt stacks it beneath them and it does not
  // cover them.
  parts_.background =
      new GradientPanel(Qt::white, kSilver, GradientPanel::Direction::Vertical, this);
  parts_.background->setGeometry(rect());

  parts_.donatePicture = new ClickablePicture(this);
  parts_.donatePicture->setPixmap(
      RenderPicture(QStringLiteral("donate.svg"), kPicturePlace.size(), devicePixelRatioF()));
  parts_.donatePicture->setGeometry(kPicturePlace);
  parts_.donatePicture->OnClick([this] { OpenDonationPage(); });

  parts_.requestLabel = MakeCentredLabel(tr(kRequest), kRequestPlace, this);
  parts_.versionNoteLabel = MakeCentredLabel(VersionNote(), kVersionNotePlace, this);

  parts_.closeButton = new QPushButton(this);
  parts_.closeButton->setGeometry(kButtonPlace);
  parts_.closeButton->setCursor(Qt::PointingHandCursor);
  // The button stays disabled until CountDown reaches zero. ShowSecondsLeft gives it "Wait 10
  // seconds..." before the first tick.
  parts_.closeButton->setEnabled(false);
  connect(parts_.closeButton, &QPushButton::clicked, this, &DonationReminder::Finish);
  ShowSecondsLeft();

  parts_.countdown = new QTimer(this);
  parts_.countdown->setInterval(kTickMs);
  connect(parts_.countdown, &QTimer::timeout, this, &DonationReminder::CountDown);
  // The first tick comes one second after start, so the tenth tick, ten seconds in, brings
  // secondsLeft_ from 1 to 0.
  parts_.countdown->start();

  // Without an owner, the dialog keeps the position Qt gives it.
  if (mainWindow != nullptr) PlaceOverOwner(*this, *mainWindow);
}

void DonationReminder::ShowSecondsLeft() {
  parts_.closeButton->setText(tr("Wait %1 seconds...").arg(secondsLeft_));
}

void DonationReminder::CountDown() {
  --secondsLeft_;
  // The count starts at 10. Ticks one to nine show 9 down to 1, and the tenth tick reaches 0,
  // stops the timer and makes the button close the dialog.
  if (secondsLeft_ != 0) {
    ShowSecondsLeft();
    return;
  }
  parts_.countdown->stop();
  parts_.closeButton->setText(tr("Close"));
  parts_.closeButton->setEnabled(true);
}

void DonationReminder::Finish() {
  // The flag is set before close(), because close() sends the closeEvent that checks MayClose.
  closeAllowed_ = true;
  close();
}

// Only a web page is ever opened from here, whatever the build was given.
void DonationReminder::OpenDonationPage() {
  // StrictMode makes a malformed string invalid rather than repaired. Together with the scheme
  // check, this means nothing is opened unless the page is a well-formed web address.
  const QUrl page(QString::fromUtf8(kDonationPage), QUrl::StrictMode);
  if (page.isValid() &&
      (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"))) {
    QDesktopServices::openUrl(page);
  }
}

void DonationReminder::reject() {
  // While closing is not yet allowed, Escape and any other reject do nothing.
  if (MayClose()) QDialog::reject();
}

void DonationReminder::closeEvent(QCloseEvent* event) {
  if (MayClose()) {
    QDialog::closeEvent(event);
  } else {
    // Ignoring the event keeps the dialog open when the window manager asks it to close.
    event->ignore();
  }
}

}  // namespace corvane
