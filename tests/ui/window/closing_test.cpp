// Closing the main window and the donation reminder on the way out.

#include <QDesktopServices>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "resources/build_settings.h"
#include "tests/ui/window_test_support.h"
#include "ui/widgets/clickable_picture.h"
#include "ui/widgets/gradient_panel.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Stands in for the desktop's web browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Holds each URL handed to the handler, in arrival order, so the test can check that exactly one
  // page was opened.
  QList<QUrl> opened;
 public slots:
  // QDesktopServices finds this slot by the name "Open" given as a string, so its name and its
  // single QUrl parameter must stay as they are.
  void Open(const QUrl& url) { opened << url; }
};

// The request label must show this text word for word, line breaks included.
const QString kRequest =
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

// Every way but the button to close a shown reminder (close() is what a window manager asks
// for); none may work.
void TryEveryOtherWayOut(DonationReminder& reminder) {
  // close() returns false when the close event is refused, which is how the reminder turns down a
  // window manager's request.
  QVERIFY(!reminder.close());
  QTest::keyClick(&reminder, Qt::Key_Escape);
  reminder.reject();
  // The reminder must still be showing after all three attempts.
  QVERIFY(reminder.isVisible());
}

// Two files with the same name and the same content should give exactly one group. Any failed step
// returns nullptr, so callers only need to check the pointer.
std::unique_ptr<MainWindow> WindowAfterAScan(const FileTree& tree) {
  tree.File("a/twin.txt", "same");
  tree.File("b/twin.txt", "same");
  auto window = MakeWindow({MakeVolume(tree.RootBytes())});
  if (!window) return nullptr;
  window->SelectAllDrives();
  if (!ScanAndWait(*window) || window->Files().parts().groupList->model()->rowCount() != 1)
    return nullptr;
  return window;
}

}  // namespace

class ClosingTest : public QObject {
  Q_OBJECT

 private slots:
  void ReminderLayout() {
    const DonationReminder reminder(nullptr);
    const DonationReminder::Parts& ui = reminder.parts();
    QCOMPARE(reminder.windowTitle(), QString("Please Donate"));
    QCOMPARE(reminder.size(), QSize(511, 459));
    // With equal minimum and maximum sizes, the reminder cannot be resized.
    QCOMPARE(reminder.minimumSize(), reminder.maximumSize());
    const Qt::WindowFlags flags = reminder.windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    QCOMPARE(reminder.font().pixelSize(), 12);

    QCOMPARE(ui.background->geometry(), reminder.rect());
    QCOMPARE(ui.background->StartColor(), QColor(Qt::white));
    QCOMPARE(ui.background->StopColor(), QColor(192, 192, 192));

    QCOMPARE(ui.requestLabel->text(), kRequest);
    QCOMPARE(ui.versionNoteLabel->text(),
             QString("After you have made a donation, you can request a version\n"
                     "of this software without this message.\n"
                     "To do so, please contact %1.")
                 .arg(kSupportEmail));
    // At their places, grown evenly where the lines need more room, and never cut.
    const auto checkPlace = [](const QLabel* label, const QRect& place) {
      const QRect actual = label->geometry();
      QCOMPARE(actual.top(), place.top());
      QVERIFY(qAbs(actual.center().x() - place.center().x()) <= 1);
      QVERIFY(actual.contains(place));
      QVERIFY(actual.width() >= label->sizeHint().width());
      QVERIFY(actual.height() >= label->sizeHint().height());
    };
    checkPlace(ui.requestLabel, QRect(16, 18, 477, 221));
    checkPlace(ui.versionNoteLabel, QRect(65, 325, 379, 51));
    // The growth must not push either label into the picture or the button below it.
    QVERIFY(ui.requestLabel->geometry().bottom() < ui.donatePicture->y());
    QVERIFY(ui.versionNoteLabel->geometry().bottom() < ui.closeButton->y());
    for (const QLabel* label : {ui.requestLabel, ui.versionNoteLabel}) {
      QCOMPARE(label->font().pixelSize(), 15);
      QCOMPARE(QFontInfo(label->font()).family(), QString("Liberation Sans"));
      QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
      QVERIFY(!label->autoFillBackground());  // the gradient shows through
    }
    QCOMPARE(ui.donatePicture->geometry(), QRect(201, 261, 106, 47));
    QVERIFY(!ui.donatePicture->pixmap().isNull());
    QCOMPARE(ui.donatePicture->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(ui.closeButton->geometry(), QRect(190, 402, 129, 30));
    QCOMPARE(ui.closeButton->cursor().shape(), Qt::PointingHandCursor);
    // One tick per second, so ten ticks give the ten-second wait.
    QCOMPARE(ui.countdown->interval(), 1000);
    QVERIFY(ui.countdown->isActive());
  }

  // Calling CountDown directly stands in for the timer. The caption starts at "Wait 10 seconds..."
  // and ends at "Wait 1 seconds...". The tenth call turns it to "Close", enables the button and
  // stops the timer.
  void CountdownOfTenSeconds() {
    DonationReminder reminder(nullptr);
    const DonationReminder::Parts& ui = reminder.parts();
    QStringList captions{ui.closeButton->text()};
    QList<bool> enabled{ui.closeButton->isEnabled()};
    for (int tick = 1; tick <= 10; ++tick) {
      reminder.CountDown();
      captions << ui.closeButton->text();
      enabled << ui.closeButton->isEnabled();
    }
    QStringList expected;
    for (int left = 10; left >= 1; --left) expected << QString("Wait %1 seconds...").arg(left);
    expected << "Close";
    QCOMPARE(captions, expected);
    QCOMPARE(enabled, QList<bool>(10, false) << true);
    QVERIFY(!ui.countdown->isActive());
    // Only a press of the enabled button sets MayClose; the countdown running out does not.
    QVERIFY(!reminder.MayClose());
  }

  void OnlyTheButtonClosesTheReminder() {
    DonationReminder reminder(nullptr);
    bool checked = false;
    // exec() blocks in its own event loop, so the checks are queued to run from inside it. The
    // checked flag proves they actually ran.
    QTimer::singleShot(0, &reminder, [&] {
      TryEveryOtherWayOut(reminder);
      for (int tick = 0; tick < 10; ++tick) reminder.CountDown();
      TryEveryOtherWayOut(reminder);  // also once the button is usable
      checked = true;
      QTest::mouseClick(reminder.parts().closeButton, Qt::LeftButton);
    });
    reminder.exec();
    QVERIFY(checked);
    QVERIFY(reminder.MayClose());
    QVERIFY(!reminder.isVisible());
  }

  void PictureOpensTheDonationPage() {
    UrlCatcher browser;
    // Sends http and https links to the catcher instead of a browser.
    QDesktopServices::setUrlHandler("https", &browser, "Open");
    QDesktopServices::setUrlHandler("http", &browser, "Open");
    DonationReminder reminder(nullptr);
    const DonationReminder::Parts& ui = reminder.parts();
    reminder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminder));
    // One tick beforehand lets the caption prove that the picture click neither restarts nor stops
    // the countdown.
    reminder.CountDown();
    QTest::mouseClick(ui.donatePicture, Qt::LeftButton);
    // The handlers are removed before any check, because a failing QCOMPARE returns early and
    // would otherwise leave them pointing at an object about to be destroyed.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(kDonationPage)});
    // The countdown goes on.
    QVERIFY(ui.countdown->isActive());
    QCOMPARE(ui.closeButton->text(), QString("Wait 9 seconds..."));
    QVERIFY(reminder.isVisible());
  }

  void ClosingFreesTheGroupsThenReminds() {
    FileTree tree;
    const auto window = WindowAfterAScan(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QTest::mouseClick(ui.groupList->viewport(), Qt::LeftButton, {},
                      ui.groupList->visualRect(ui.groupList->model()->index(0, 0)).center());
    QCOMPARE(ui.locationList->model()->rowCount(), 2);

    bool freedFirst = false;
    bool refusedAgain = false;
    QPoint place;
    // This runs while the reminder is modal. It records that the groups and both lists were
    // already empty, and that a second close request is refused while the reminder is open.
    WhenModalAppears<DonationReminder>([&](DonationReminder& reminder) {
      freedFirst = window->Engine().Groups().IsEmpty() && ui.groupList->model()->rowCount() == 0 &&
                   ui.locationList->model()->rowCount() == 0;
      refusedAgain = !window->PrepareToClose();
      place = reminder.pos();
      CountDownAndClose(reminder);
    });
    QTest::mouseClick(ui.exitItem, Qt::LeftButton);  // Exit
    QVERIFY(freedFirst);
    QVERIFY(refusedAgain);
    // The reminder is centred on the window. For example, a window 800 wide at x 100 puts the
    // reminder's x at 100 + (800 − 511) / 2 = 244.
    QCOMPARE(place, QPoint(window->x() + (window->width() - 511) / 2,
                           window->y() + (window->height() - 459) / 2));
    QVERIFY(!window->isVisible());
    // No reminder may outlive the close as a top-level widget.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY(qobject_cast<DonationReminder*>(widget) == nullptr);
    }
  }

  void ClosingWithNoScanRemindsToo() {
    const auto window = MakeWindow();
    QVERIFY(window);
    // The value returned by WhenModalAppears turns true once the reminder has been shown and
    // closed. The window closes only after that.
    const auto reminded = WhenModalAppears<DonationReminder>(CountDownAndClose);
    QVERIFY(window->close());
    QVERIFY(*reminded);
  }

  void WindowStaysUsableWhenTheCloseIsCalledOff() {
    // As when the desktop session was to end and did not: the question was agreed, but the
    // window stays.
    FileTree tree;
    const auto window = WindowAfterAScan(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    WhenModalAppears<DonationReminder>(CountDownAndClose);
    // Agreeing to close frees the results but leaves the window open. Afterwards the actions that
    // need a selection are disabled, Start is enabled again, and a new scan restores the group.
    QVERIFY(window->PrepareToClose());
    QVERIFY(window->isVisible());
    QCOMPARE(ui.groupList->model()->rowCount(), 0);
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.startItem->isEnabled());

    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 1);
  }

  void CloseAgreedDuringTheDeleteQuestionDeletesNothing() {
    FileTree tree;
    const auto window = WindowAfterAScan(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    const auto clickRow = [](QTableView& list, int row) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                        list.visualRect(list.model()->index(row, 0)).center());
    };
    clickRow(*ui.groupList, 0);
    clickRow(*ui.locationList, 0);
    bool agreed = false;
    // While the delete question is open, a close is agreed first and Yes is clicked afterwards.
    // Because the groups have already been freed, neither copy may be deleted.
    WhenModalAppears<QMessageBox>([&](QMessageBox& question) {
      WhenModalAppears<DonationReminder>(CountDownAndClose);
      agreed = window->PrepareToClose();
      QTest::mouseClick(question.button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(agreed);
    QVERIFY(QFile::exists(tree.Root() + "/a/twin.txt"));
    QVERIFY(QFile::exists(tree.Root() + "/b/twin.txt"));
    QCOMPARE(ui.groupList->model()->rowCount(), 0);
  }
};

// Widgets are shown here, so this needs the full application main rather than the GUI-less one
// used for the date test.
QTEST_MAIN(ClosingTest)
#include "closing_test.moc"
