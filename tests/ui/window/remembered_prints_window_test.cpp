// The window's use of the print store: rescans that read nothing, the box that turns remembering
// off, and the command that forgets.

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include "engine/store/print_store.h"
#include "tests/engine/system_call_fake.h"
#include "tests/ui/window_test_support.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/folder_memory.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Points an environment variable at a folder of its own for as long as it lives.
class FolderInEnvironment {
 public:
  explicit FolderInEnvironment(const char* name) : name_(name), before_(qgetenv(name)) {
    had_ = qEnvironmentVariableIsSet(name);
    qputenv(name_, QFile::encodeName(folder_.path()));
  }
  ~FolderInEnvironment() {
    if (had_) {
      qputenv(name_, before_);
    } else {
      qunsetenv(name_);
    }
  }
  FolderInEnvironment(const FolderInEnvironment&) = delete;
  FolderInEnvironment& operator=(const FolderInEnvironment&) = delete;

  QString Path() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
  const char* name_;
  QByteArray before_;
  bool had_ = false;
};

// Two groups, read to be compared: a.txt twice, b.bin three times; and one file of its own,
// never read. The first b.bin is read again for each of the others.
void BuildTree(const FileTree& tree) {
  tree.File("one/a.txt", "alpha");
  tree.File("two/a.txt", "alpha");
  tree.File("one/b.bin", QByteArray(5000, 'b'));
  tree.File("two/b.bin", QByteArray(5000, 'b'));
  tree.File("three/b.bin", QByteArray(5000, 'b'));
  tree.File("three/single.txt", "only one");
}

// A window over the tree whose option boxes are kept in the real settings.
std::unique_ptr<MainWindow> WindowOver(const FileTree& tree) {
  MainWindowSetup setup;
  setup.recallOption = RecallOption;
  setup.keepOption = KeepOption;
  auto window = MakeWindow({MakeVolume(tree.RootBytes())}, std::move(setup));
  if (window) window->SelectAllDrives();
  return window;
}

// The store's rows once the window's last run has written them.
std::int64_t StoredFiles(MainWindow& window) {
  window.WaitForStoreWrite();
  const std::unique_ptr<PrintStore> store = PrintStore::OpenDefault({});
  return store ? store->FileCount() : -1;
}

// Files a test wrote a moment ago count as settled, and their prints are kept: the clock reads an
// hour later.
int AnHourLater(clockid_t clock, timespec* time) {
  const int result = platform::RealSystemCalls().clock_gettime(clock, time);
  if (clock == CLOCK_REALTIME) time->tv_sec += 3600;
  return result;
}

void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }

}  // namespace

class RememberedPrintsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!PrintStore::Available()) QSKIP("this build keeps no print store");
    cache_ = std::make_unique<FolderInEnvironment>("XDG_CACHE_HOME");
    QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).clear();
  }
  void cleanup() { cache_.reset(); }

  void ASecondScanTakesThePrintsFromTheStoreAndReadsNothing() {
    FileTree tree;
    BuildTree(tree);
    const auto window = WindowOver(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QVERIFY(ui.rememberPrintsBox->isChecked());  // on by default

    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 2);
    QCOMPARE(ui.printsReusedItem->Caption(), QString("Prints Reused: 0"));
    QCOMPARE(ui.filesReadItem->Caption(), QString("Files Read: 5"));
    QVERIFY(window->Engine().BytesRead() > 0);
    QCOMPARE(StoredFiles(*window), 5);
    const QStringList names = ColumnTexts(*ui.groupList, 0);
    const QStringList copies = ColumnTexts(*ui.groupList, 2);

    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ColumnTexts(*ui.groupList, 0), names);
    QCOMPARE(ColumnTexts(*ui.groupList, 2), copies);
    QCOMPARE(ui.printsReusedItem->Caption(), QString("Prints Reused: 5"));
    QCOMPARE(ui.filesReadItem->Caption(), QString("Files Read: 0"));
    QCOMPARE(ui.dataReadItem->Caption(), QString("Data Read: 0 bytes"));
    QCOMPARE(ui.filesScannedItem->Caption(), QString("Files Scanned: 6"));
  }

  void RememberingTurnedOffReadsAgainAndStaysOffAfterARestart() {
    FileTree tree;
    BuildTree(tree);
    {
      const auto window = WindowOver(tree);
      QVERIFY(window);
      QVERIFY(ScanAndWait(*window));
      Click(window->parts().rememberPrintsBox);
      QVERIFY(!window->parts().rememberPrintsBox->isChecked());
      QVERIFY(ScanAndWait(*window));
      QCOMPARE(window->parts().printsReusedItem->Caption(), QString("Prints Reused: 0"));
      QVERIFY(window->Engine().BytesRead() > 0);
    }
    const QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
    QVERIFY(settings.fileName().endsWith("/Corvane/corvane.conf"));
    QCOMPARE(settings.value("options/rememberPrints"), QVariant(false));

    const auto restarted = WindowOver(tree);
    QVERIFY(restarted);
    QVERIFY(!restarted->parts().rememberPrintsBox->isChecked());
    QVERIFY(ScanAndWait(*restarted));
    QCOMPARE(restarted->Engine().PrintsReused(), 0);
    QVERIFY(restarted->Engine().BytesRead() > 0);
  }

  void ForgetEmptiesTheStoreOnlyWhenTheUserSaysYesAndNeverDuringARun() {
    FileTree tree;
    BuildTree(tree);
    const auto window = WindowOver(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(StoredFiles(*window), 5);

    const auto answer = [&](QMessageBox::StandardButton button) {
      QString question;
      const auto shown = WhenModalAppears<QMessageBox>([&question, button](QMessageBox& box) {
        question = box.text();
        box.button(button)->click();
      });
      QTest::mouseClick(ui.forgetPrintsItem, Qt::LeftButton);
      return *shown ? question : QString();
    };
    QCOMPARE(answer(QMessageBox::No), QString("Forget the prints of all the files read by earlier "
                                              "scans?\nThe next scan reads every file again."));
    QCOMPARE(StoredFiles(*window), 5);
    QVERIFY(!answer(QMessageBox::Yes).isEmpty());
    QCOMPARE(StoredFiles(*window), 0);

    // The run writes to the store: forgetting waits until it is over.
    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    window->StartScanning();
    QVERIFY(!ui.forgetPrintsItem->isEnabled());
    QVERIFY(!ui.rememberPrintsBox->isEnabled());
    window->ForgetRememberedPrints();  // asks nothing, forgets nothing
    QVERIFY(ended.wait(20000));
    QVERIFY(ui.forgetPrintsItem->isEnabled());
    QCOMPARE(window->Engine().PrintsReused(), 0);
    QCOMPARE(StoredFiles(*window), 5);
  }

  void AStoreThatCannotBeUsedIsNamedOnceAndTheScanGoesOn() {
    FileTree tree;
    BuildTree(tree);
    // Where the store's folder should be, a file.
    QFile blocker(cache_->Path() + "/Corvane");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto window = WindowOver(tree);
    QVERIFY(window);
    const auto& ui = AllParts(*window);

    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 2);
    QCOMPARE(ui.printsReusedItem->Caption(), QString("Prints Reused: 0"));
    const QString warning = ui.printsReusedItem->toolTip();
    QVERIFY2(warning.startsWith("The remembered prints in " + cache_->Path() +
                                "/Corvane/prints.sqlite could not be used ("),
             qPrintable(warning));
    QVERIFY2(warning.endsWith("); the scan goes on without them.\nClick to read it again."),
             qPrintable(warning));
    QString shown;
    const auto clicked = WhenModalAppears<QMessageBox>([&shown](QMessageBox& box) {
      shown = box.text();
      box.accept();
    });
    QTest::mouseClick(ui.printsReusedItem, Qt::LeftButton);
    QVERIFY(*clicked);
    QVERIFY(warning.startsWith(shown));

    // Nor can it be emptied: the user is told, once asked.
    QString refusal;
    const auto asked = WhenModalAppears<QMessageBox>([&refusal](QMessageBox& question) {
      WhenModalAppears<QMessageBox>([&refusal](QMessageBox& box) {
        refusal = box.text();
        box.accept();
      });
      question.button(QMessageBox::Yes)->click();
    });
    window->ForgetRememberedPrints();
    QVERIFY(*asked);
    QVERIFY2(refusal.startsWith("The remembered prints could not be forgotten.\nThe remembered "
                                "prints in "),
             qPrintable(refusal));

    QVERIFY(blocker.remove());
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.printsReusedItem->toolTip(),
             QString("Number of files whose prints were remembered from an earlier scan\n"
                     "and which were not read again."));
  }

 private:
  std::unique_ptr<FolderInEnvironment> cache_;
};

// The settings of these runs live in a folder of their own, never the user's, from before the
// application reads any.
int main(int argc, char** argv) {
  const FolderInEnvironment config("XDG_CONFIG_HOME");
  FakeSystemCalls clock;
  clock.Calls().clock_gettime = AnHourLater;
  QApplication application(argc, argv);
  RememberedPrintsWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "remembered_prints_window_test.moc"
