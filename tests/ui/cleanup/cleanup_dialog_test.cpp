// "Clean Up..." below the group list: its dialog, the work on the worker thread and the report,
// driven through the real widgets after real scans.

#include <sys/stat.h>
#include <unistd.h>

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/index/datetime.h"
#include "tests/ui/window_test_support.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/cleanup/cleanup_preview_model.h"
#include "ui/cleanup/cleanup_progress_window.h"
#include "ui/widgets/created_text.h"
#include "ui/widgets/gradient_panel.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Reads column 0 of every row and sorts the names, so comparisons below do not depend on the order
// in which the list shows its groups.
QStringList GroupNames(const QTableView& list) {
  QStringList names;
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    names << list.model()->index(row, 0).data().toString();
  }
  names.sort();
  return names;
}

// Uses lstat, so a symbolic link gives its own inode and not its target's. A path that cannot be
// read gives 0. The tests compare these numbers to tell a hard link (same inode as the kept copy)
// from a file left as its own (inode unchanged).
ino_t InodeOf(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Three groups: three.txt in a, b and c; two.txt in a and b; last.dat in b and c. Going by the
// first found, four copies of 14 bytes go.
void BuildTree(const FileTree& tree) {
  // three.txt is 4 bytes, two.txt 2 and last.dat 4. One copy per group stays, so the rest come to
  // 2 × 4 + 2 + 4 = 14 bytes in 4 copies, the figures the default summary and the reports expect.
  for (const char* folder : {"a", "b", "c"}) tree.File(QString("%1/three.txt").arg(folder), "3333");
  for (const char* folder : {"a", "b"}) tree.File(QString("%1/two.txt").arg(folder), "22");
  for (const char* folder : {"b", "c"}) tree.File(QString("%1/last.dat").arg(folder), "last");
}

// `count` groups of two, pair0.txt to pair<count-1>.txt, in folders a and b.
void BuildPairs(const FileTree& tree, int count) {
  // Each pair holds its index zero-padded to four digits, e.g. "0007" for i = 7. Every pair is
  // therefore its own group of 4-byte files, and each copy removed frees exactly 4 bytes, so 3
  // copies give the 12 bytes the cancel test expects.
  for (int i = 0; i < count; ++i) {
    for (const char* folder : {"a", "b"}) {
      tree.File(QString("%1/pair%2.txt").arg(folder).arg(i),
                QByteArray::number(i).rightJustified(4, '0'));
    }
  }
}

// Bundles the scanned tree, the window built on it and the state that the window's setup callbacks
// read and write. Tests change that state to steer what the window gets back next.
struct ScannedWindow {
  // Declared before the window, so it is destroyed after it and the files stay on disk while the
  // window exists.
  FileTree tree;
  std::unique_ptr<MainWindow> window;
  // What the folder chooser hands back next.
  std::shared_ptr<std::string> chosenFolder = std::make_shared<std::string>();
  // The protected folders as the settings keep them.
  std::shared_ptr<std::vector<std::string>> protectedFolders =
      std::make_shared<std::vector<std::string>>();
  // What the dialog of files keeps between openings, as the settings keep it.
  std::shared_ptr<RememberedCleanup> remembered = std::make_shared<RememberedCleanup>();
};

// Builds the tree and offers one drive, a volume at the tree's root. It wires every setup callback
// to the shared state in the returned ScannedWindow, shows the window and scans all drives.
// Returns null when the window is never exposed or the scan fails, which callers check with
// QVERIFY.
std::unique_ptr<ScannedWindow> ScanTree(const std::function<void(const FileTree&)>& build,
                                        bool anyName = false) {
  auto scanned = std::make_unique<ScannedWindow>();
  build(scanned->tree);
  MainWindowSetup setup;
  // With anyName, the recalled rule matches copies whatever their names, and remembering a rule
  // does nothing, so the rule stays as given for the whole test.
  if (anyName) {
    setup.recallRule = [] { return RememberedRule{.anyName = true}; };
    setup.rememberRule = [](const RememberedRule&) {};
  }
  const std::string root = scanned->tree.RootBytes();
  setup.drives = [root] { return std::vector<Volume>{MakeVolume(root)}; };
  // The folder list starts empty, and whatever is kept is dropped.
  setup.recallFolders = [] { return std::vector<std::string>{}; };
  setup.keepFolders = [](const std::vector<std::string>&) {};
  // Captures the shared string, not its value, so a test can set the chooser's answer after the
  // window is built. The tests use an empty string for a cancelled chooser.
  setup.chooseFolder = [chosen = scanned->chosenFolder](QWidget*) { return *chosen; };
  setup.recallProtectedFolders = [kept = scanned->protectedFolders] { return *kept; };
  // Writes the list back into the shared vector, so a test can check what was stored, as
  // ProtectedFoldersAreNeverTouchedAndRemembered does.
  setup.keepProtectedFolders = [kept = scanned->protectedFolders](
                                   const std::vector<std::string>& folders) { *kept = folders; };
  // Both cleanup callbacks ignore their bool, so one RememberedCleanup serves every call.
  setup.recallCleanup = [kept = scanned->remembered](bool) { return *kept; };
  // As the settings keep it: what is not given stays as it was.
  setup.rememberCleanup = [kept = scanned->remembered](bool, const RememberedCleanup& remembered) {
    // Merges only the parts that are present: an unset rule or action, or an invalid size, leaves
    // the stored value in place.
    if (remembered.rule) kept->rule = remembered.rule;
    if (remembered.action) kept->action = remembered.action;
    if (remembered.size.isValid()) kept->size = remembered.size;
  };
  // The window takes the setup and with it the callbacks. The state they capture stays shared with
  // `scanned`.
  scanned->window = std::make_unique<MainWindow>(std::move(setup));
  scanned->window->show();
  // Waits until the window is exposed before drives are selected and scanned, since the tests
  // click widgets at their positions on screen.
  if (!QTest::qWaitForWindowExposed(scanned->window.get())) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// What a message box showed.
struct BoxSeen {
  // Filled from the box just before it is answered: its title, main text, detailed text and icon.
  QString caption;
  QString text;
  QString details;
  // Stays NoIcon until a box is seen, so a test that expects another icon fails when no box came
  // up.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Arms a handler for the next modal message box that records what the box shows and clicks
// `answer`. The returned record stays empty until that box appears, so callers read it only after
// the action that brings the box up.
std::shared_ptr<BoxSeen> AnswerNextBox(QMessageBox::StandardButton answer) {
  auto seen = std::make_shared<BoxSeen>();
  WhenModalAppears<QMessageBox>([seen, answer](QMessageBox& box) {
    *seen = {box.windowTitle(), box.text(), box.detailedText(), box.icon()};
    // Clicking the button closes the modal box, which lets the code that opened it carry on.
    QTest::mouseClick(box.button(answer), Qt::LeftButton);
  });
  return seen;
}

// Opens the dialog through the button, lets `choose` set it up, then clicks "Clean Up" and
// answers the question Yes. Returns what the question and then the report showed.
struct CleanupSeen {
  // Both start as empty records rather than null, so a test can read them even when no question or
  // report came up.
  std::shared_ptr<BoxSeen> question = std::make_shared<BoxSeen>();
  std::shared_ptr<BoxSeen> report = std::make_shared<BoxSeen>();
};

CleanupSeen CleanUpThroughTheDialog(MainWindow& window,
                                    const std::function<void(CleanupDialog&)>& choose) {
  // The handler runs while the dialog is modal. It arms the answer to the question before clicking
  // "Clean Up", because the question comes up inside that click.
  CleanupSeen seen;
  WhenModalAppears<CleanupDialog>([&seen, choose](CleanupDialog& dialog) {
    choose(dialog);
    seen.question = AnswerNextBox(QMessageBox::Yes);
    QTest::mouseClick(dialog.parts().cleanUpButton, Qt::LeftButton);
  });
  // The spy is made before the click, so a CleanupEnded sent while the click is still running is
  // counted.
  QSignalSpy ended(&window, &MainWindow::CleanupEnded);
  // The report comes up once the lists are back; it is answered from inside its own loop.
  QObject::connect(
      &window, &MainWindow::CleanupEnded, &window,
      [&seen] { seen.report = AnswerNextBox(QMessageBox::Ok); }, Qt::SingleShotConnection);
  // This click opens the dialog, and the handler above does the rest. The clean-up may finish
  // before the click returns.
  QTest::mouseClick(window.parts().cleanUpButton, Qt::LeftButton);
  // Waits up to 20 seconds only when the end was not already seen. The result is not checked here,
  // so a missing report shows up as empty texts in the caller's comparisons.
  if (ended.isEmpty()) ended.wait(20000);
  return seen;
}

// QFile::setFileTime needs an open file, so the file is opened for reading and writing first. A
// failing QVERIFY returns from this helper only, with the failure recorded for the test.
void SetModified(const QString& path, const QDateTime& time) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The preview's rows: a group's row by its name, and the texts of its copies' rows.
QModelIndex GroupRow(const QAbstractItemModel& preview, const QString& name) {
  // Searches only the top-level group rows. An unknown name gives an invalid index.
  for (int row = 0; row < preview.rowCount(); ++row) {
    if (preview.index(row, 0).data().toString() == name) return preview.index(row, 0);
  }
  return {};
}

QStringList CopyTexts(const QAbstractItemModel& preview, const QModelIndex& group, int column) {
  QStringList texts;
  // Collects the text in `column` of each copy under `group`, in the model's order.
  for (int row = 0; row < preview.rowCount(group); ++row) {
    texts << preview.index(row, column, group).data().toString();
  }
  return texts;
}

QString KeptPath(const QAbstractItemModel& preview, const QModelIndex& group) {
  // Takes the first copy whose Action text is "stays" and returns its column 0 text, the full
  // path. With no such copy it returns an empty string.
  const QStringList states = CopyTexts(preview, group, CleanupPreviewModel::kState);
  const int kept = static_cast<int>(states.indexOf("stays"));
  return kept < 0 ? QString() : preview.index(kept, 0, group).data().toString();
}

// Space on the current row, as the user ticks and unticks.
void ToggleRow(QTreeView& view, const QModelIndex& index) {
  // Making the row current first lets the Space key act on that row, as a user's key press would.
  view.setCurrentIndex(index);
  QTest::keyClick(&view, Qt::Key_Space);
}

// Every row of the preview, groups by name and their copies by path below `root`, each with its
// box ("[x]", "[-]", "[ ]", or none) and its Action column; the summary last.
QStringList PreviewState(const CleanupDialog& dialog, const QString& root) {
  // Reads the model through the dialog's tree view, as the user sees it.
  const QAbstractItemModel& preview = *dialog.parts().preview->model();
  // Builds one line per row: the name, the mark of its check box and its Action text. A row
  // without a box gets three spaces, so "ccc/keep.bin     stays" is the name, a space, the three
  // spaces, a space and the action.
  const auto line = [](const QString& name, const QModelIndex& row) {
    const QVariant box = row.data(Qt::CheckStateRole);
    QString mark = "   ";
    if (box.isValid()) {
      const auto state = box.value<Qt::CheckState>();
      mark = state == Qt::Checked ? "[x]" : state == Qt::Unchecked ? "[ ]" : "[-]";
    }
    return QString("%1 %2 %3")
        .arg(name, mark, row.siblingAtColumn(CleanupPreviewModel::kState).data().toString());
  };
  QList<QStringList> groups;
  for (int row = 0; row < preview.rowCount(); ++row) {
    const QModelIndex group = preview.index(row, 0);
    QStringList copies;
    for (int copy = 0; copy < preview.rowCount(group); ++copy) {
      const QModelIndex index = preview.index(copy, 0, group);
      // Cuts `root` and the slash after it, so root + "/a/two.txt" becomes "a/two.txt", and
      // indents the copy by two spaces.
      copies << "  " + line(index.data().toString().mid(root.size() + 1), index);
    }
    // Copies are sorted before the group's line is put in front, and the groups are sorted as
    // whole blocks, so the result depends on what the preview shows and not on its row order.
    copies.sort();
    copies.prepend(line(group.data().toString(), group));
    groups << copies;
  }
  std::sort(groups.begin(), groups.end());
  QStringList rows;
  for (const QStringList& group : groups) rows << group;
  // The summary goes last, so a single comparison covers both the rows and the counts.
  rows << dialog.parts().summaryLabel->text();
  return rows;
}

// A click on a folder in "Never touch copies in:".
void ClickFolder(QListWidget& list, const QString& path) {
  // Exactly one item must match the path. The click lands in the middle of that item's rectangle
  // in the viewport and selects it as a mouse would.
  const QList<QListWidgetItem*> found = list.findItems(path, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found[0]).center());
}

// Scans a tree made in a temp folder below `folder`, on the file system mounted there.
std::unique_ptr<ScannedWindow> ScanTreeBelow(const QString& folder,
                                             const std::function<void(const FileTree&)>& build) {
  // TMPDIR is changed only around ScanTree, where the tree is made, and is then set back to the
  // value read here.
  const QByteArray was = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(folder));
  auto scanned = ScanTree(build);
  qputenv("TMPDIR", was);
  return scanned;
}

// A new XFS with reflink, mounted through a loop device while it lives; Mounted() is false when
// this system cannot make one (not root, no mkfs.xfs, no loop device).
class XfsImage {
 public:
  // Leaves Mounted() false unless the process runs as root and the temporary folder was made.
  XfsImage() {
    if (::geteuid() != 0 || !folder_.isValid()) return;
    const QString image = folder_.filePath("image");
    // The mount point is a folder next to the image file; both live in the temporary folder.
    mountPoint_ = folder_.filePath("mnt");
    QDir().mkpath(mountPoint_);
    QFile file(image);
    // The image is a file of 320 MiB (320 shifted left by 20 bits). If the file cannot be created
    // or sized, the object stays unmounted.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64{320} << 20)) return;
    file.close();
    // Both steps run as one shell line: mkfs.xfs makes the file system with reflink on, and the
    // loop mount runs only if mkfs succeeded. Output is discarded, and the quotes keep paths with
    // spaces whole.
    const QString commands = QString(
                                 "mkfs.xfs -q -m reflink=1 '%1' >/dev/null 2>&1 && "
                                 "mount -o loop '%1' '%2' >/dev/null 2>&1")
                                 .arg(image, mountPoint_);
    // Any nonzero shell status counts as not mounted, so the tests that need the image skip.
    mounted_ = std::system(commands.toLocal8Bit().constData()) == 0;
  }
  ~XfsImage() {
    // Unmounts only what this object mounted. The lazy unmount (-l) detaches even while the mount
    // is still in use. It runs in the destructor body, before folder_ is destroyed, so the
    // temporary folder is removed only after the unmount.
    if (!mounted_) return;
    const QString command = QString("umount -l '%1'").arg(mountPoint_);
    if (std::system(command.toLocal8Bit().constData()) != 0) qWarning("umount failed");
  }
  // Copying is deleted so that only one object ever unmounts the image.
  XfsImage(const XfsImage&) = delete;
  XfsImage& operator=(const XfsImage&) = delete;

  bool Mounted() const { return mounted_; }
  QString MountPoint() const { return mountPoint_; }

 private:
  // Holds the image and the mount point. It is declared first, so it is destroyed last.
  QTemporaryDir folder_;
  QString mountPoint_;
  bool mounted_ = false;
};

// Chooses to share blocks, keeping the copy found first, clicks "Clean Up" and answers every box
// with Ok or Yes: the refusal or the question, then the report. Returns the texts of the boxes in
// order.
QStringList ShareSpaceThroughTheDialog(MainWindow& window) {
  QStringList texts;
  // Picks "keep first found" and block sharing, then arms the box handler before clicking "Clean
  // Up", because the first box comes up inside that click.
  WhenModalAppears<CleanupDialog>([&texts](CleanupDialog& dialog) {
    dialog.parts().keepFirstFound->click();
    dialog.parts().shareSpace->click();
    // Clicks Yes when the box has that button, otherwise Ok.
    WhenModalAppears<QMessageBox>([&texts](QMessageBox& box) {
      texts << box.text();
      QAbstractButton* yes = box.button(QMessageBox::Yes);
      QTest::mouseClick(yes != nullptr ? yes : box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.parts().cleanUpButton, Qt::LeftButton);
    // Still open when no copy was left to share: nothing more to answer.
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);
  });
  // The spy is made before the click, so an end sent during the click is counted.
  QSignalSpy ended(&window, &MainWindow::CleanupEnded);
  QObject::connect(
      &window, &MainWindow::CleanupEnded, &window,
      [&texts] {
        // The report comes up after CleanupEnded, so its handler is armed only then, once.
        WhenModalAppears<QMessageBox>([&texts](QMessageBox& box) {
          texts << box.text();
          QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
      },
      Qt::SingleShotConnection);
  QTest::mouseClick(window.parts().cleanUpButton, Qt::LeftButton);
  // When no clean-up is running and none has ended, only the refusal was shown, and there is
  // nothing to wait for.
  if (!window.IsCleaningUp() && ended.isEmpty()) return texts;
  // Otherwise waits up to 20 seconds for the end; the handler armed on it adds the report's text.
  if (ended.isEmpty()) ended.wait(20000);
  return texts;
}

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name.
class CleanupDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void ButtonWantsGroupsAndNoRun() {
    FileTree lone;
    lone.File("a/only.txt", "1");
    // A single file has nothing to match, so this scan finds no groups.
    auto window = MakeWindow({MakeVolume(lone.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QCOMPARE(ui.cleanUpButton->text(), QString("Clean Up..."));
    // The button matches the size of the one beside it, sits to its right in the group strip, and
    // is off before any scan.
    QCOMPARE(ui.cleanUpButton->size(), ui.showContentButton->size());
    QCOMPARE(ui.cleanUpButton->parentWidget(), ui.groupStrip);
    QVERIFY(ui.cleanUpButton->x() > ui.showContentButton->geometry().right());
    QVERIFY(!ui.cleanUpButton->isEnabled());
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    QVERIFY(!ui.cleanUpButton->isEnabled());  // no groups

    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    MainWindow& busy = *scanned->window;
    // BuildTree gives three groups, so the button is on after the scan.
    QVERIFY(busy.parts().cleanUpButton->isEnabled());
    QSignalSpy ended(&busy, &MainWindow::RunEnded);
    // A new scan turns the button off at once, and it comes on again when the run ends with groups
    // found.
    busy.StartScanning();
    QVERIFY(!busy.parts().cleanUpButton->isEnabled());
    QVERIFY(ended.wait(20000));
    QVERIFY(busy.parts().cleanUpButton->isEnabled());
  }

  void DialogStartsAtOldestAndTrashAndFollowsTheChoices() {
    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    // The handler writes its findings into these, and they are checked once the click that opened
    // the dialog returns.
    QStringList summaries;
    bool defaults = false;
    bool cleanUpOffWithoutFolder = false;
    *scanned->chosenFolder = scanned->tree.PathBytes("c");
    WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      defaults = ui.keepOldest->isChecked() && ui.moveToTrash->isChecked() &&
                 ui.cleanUpButton->isEnabled();
      summaries << ui.summaryLabel->text();
      // Picking the folder rule asks for the folder at once.
      ui.keepBelow->click();
      // The folder label shows the chosen folder, root + "/c".
      summaries << ui.summaryLabel->text() << ui.folderLabel->text();
      // A folder that holds no copy of a group leaves that group alone.
      *scanned->chosenFolder = scanned->tree.PathBytes("a");
      ui.chooseFolderButton->click();
      summaries << ui.summaryLabel->text();
      // Back on the oldest rule, the summary returns to the first figures: 4 copies, 14 bytes.
      ui.keepOldest->click();
      summaries << ui.summaryLabel->text();
      // The chooser cancelled: the folder stays as it was.
      *scanned->chosenFolder = {};
      // The folder rule keeps folder a, and the empty answer from the chooser does not replace it,
      // so the summary is back to 10 bytes.
      ui.keepBelow->click();
      ui.chooseFolderButton->click();
      summaries << ui.summaryLabel->text();
      // Armed before Cancel: the question about discarding the changes is answered Yes, which
      // closes the dialog.
      AnswerNextBox(QMessageBox::Yes);  // discards the changes
      QTest::mouseClick(ui.cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(scanned->window->parts().cleanUpButton, Qt::LeftButton);
    QVERIFY(defaults);
    // Folder c holds copies of three.txt and last.dat only, so those two groups lose 2 × 4 + 4 =
    // 12 bytes and two.txt is left alone. Folder a holds three.txt and two.txt, which gives 2 × 4
    // + 2 = 10 bytes.
    QCOMPARE(summaries,
             (QStringList{"4 copies in 3 groups (14 bytes) will be moved to the trash",
                          "3 copies in 2 groups (12 bytes) will be moved to the trash",
                          scanned->tree.Root() + "/c",
                          "3 copies in 2 groups (10 bytes) will be moved to the trash",
                          "4 copies in 3 groups (14 bytes) will be moved to the trash",
                          "3 copies in 2 groups (10 bytes) will be moved to the trash"}));
    // Cancelling leaves all three groups in the file list.
    QCOMPARE(GroupNames(*scanned->window->Files().parts().groupList),
             (QStringList{"last.dat", "three.txt", "two.txt"}));

    // With no folder chosen yet, the folder rule has nothing to do.
    *scanned->chosenFolder = {};
    // The chooser answers empty, so no folder is set. The folder rule then matches no copy: the
    // summary shows zeros and "Clean Up" is off.
    WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      dialog.parts().keepBelow->click();
      cleanUpOffWithoutFolder = !dialog.parts().cleanUpButton->isEnabled() &&
                                dialog.parts().summaryLabel->text() ==
                                    "0 copies in 0 groups (0 bytes) will be moved to the trash";
      // Closed with done() rather than the Cancel button, and no box is armed for it.
      dialog.done(QDialog::Rejected);
    });
    QTest::mouseClick(scanned->window->parts().cleanUpButton, Qt::LeftButton);
    QVERIFY(cleanUpOffWithoutFolder);
  }

  // Answering No to the question must keep the dialog open and touch no file.
  void QuestionAnsweredNoLeavesTheDialogOpen() {
    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    std::shared_ptr<BoxSeen> question;
    bool stillOpen = false;
    WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      dialog.parts().deleteCopies->click();
      question = AnswerNextBox(QMessageBox::No);
      QTest::mouseClick(dialog.parts().cleanUpButton, Qt::LeftButton);
      // Read right after the click returns, when the No has already been given.
      stillOpen = dialog.isVisible();
      dialog.done(QDialog::Rejected);
    });
    QTest::mouseClick(scanned->window->parts().cleanUpButton, Qt::LeftButton);
    QVERIFY(stillOpen);
    QCOMPARE(question->caption, QString("Confirm"));
    QCOMPARE(question->icon, QMessageBox::Question);
    // BuildTree's groups give 4 copies in 3 groups to delete, with one copy of each group staying.
    QCOMPARE(question->text, QString("Are you sure you want to delete 4 copies in 3 groups?\n"
                                     "Some applications might not work any longer when you "
                                     "delete these files."));
    // All three copies of three.txt still exist, so nothing was deleted.
    for (const char* folder : {"a", "b", "c"}) {
      QVERIFY(QFile::exists(scanned->tree.Root() + QString("/%1/three.txt").arg(folder)));
    }
  }

  // One row per action, each with the texts its question and report must show. The counts follow
  // BuildTree: 4 copies, 14 bytes.
  void EachActionCleansUpAndTheListsFollow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("report");
    QTest::newRow("trash") << "trash"
                           << "Are you sure you want to move 4 copies in 3 groups to the trash?\n"
                              "Some applications might not work any longer when you move these "
                              "files to the trash."
                           << "4 copies (14 bytes) moved to the trash.";
    QTest::newRow("delete") << "delete"
                            << "Are you sure you want to delete 4 copies in 3 groups?\n"
                               "Some applications might not work any longer when you delete "
                               "these files."
                            << "4 copies deleted, 14 bytes freed.";
    QTest::newRow("link") << "link"
                          << "Are you sure you want to replace 4 copies in 3 groups by hard "
                             "links?\nChanging one of the linked files will change all of them."
                          << "4 copies replaced by hard links, 14 bytes freed.";
  }
  // For each action, keeps the newest copy of each group and checks the question and the report.
  // It then checks that the window's lists are empty and what became of every copy that went.
  void EachActionCleansUpAndTheListsFollow() {
    QFETCH(QString, action);
    QFETCH(QString, question);
    QFETCH(QString, report);
    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    // The trash checked below lies under data.path(), which DataHome sets here.
    QTemporaryDir data;
    const DataHome dataHome(data.path());
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();

    // The newest copy of every group is the one in b.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    // These four are the copies that every action removes. Each group's copy in b keeps the
    // current time and is the newest.
    for (const char* older : {"a/three.txt", "c/three.txt", "a/two.txt", "c/last.dat"}) {
      QFile file(root + "/" + older);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Scans again so the groups hold the times just set.
    QVERIFY(ScanAndWait(window));

    const CleanupSeen seen = CleanUpThroughTheDialog(window, [action](CleanupDialog& dialog) {
      dialog.parts().keepNewest->click();
      // The trash action needs no click, because it is what the dialog starts with.
      if (action == "delete") dialog.parts().deleteCopies->click();
      if (action == "link") dialog.parts().hardLink->click();
    });
    QCOMPARE(seen.question->text, question);
    QCOMPARE(seen.report->caption, QString("Clean Up"));
    QCOMPARE(seen.report->text, report);
    QCOMPARE(seen.report->icon, QMessageBox::Information);

    const auto& ui = AllParts(window);
    // Each group is down to its copy in b, with hard links as well, so no group is left: the list
    // is empty and the button is off.
    QCOMPARE(ui.groupList->model()->rowCount(), 0);
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 0"));
    QVERIFY(!ui.cleanUpButton->isEnabled());
    // Start is available again, and the window no longer reports a clean-up.
    QVERIFY(ui.startItem->isEnabled());
    QVERIFY(!window.IsCleaningUp());

    const QString kept = root + "/b/three.txt";
    QVERIFY(QFile::exists(kept));
    for (const char* gone : {"a/three.txt", "c/three.txt", "a/two.txt", "c/last.dat"}) {
      const QString path = root + "/" + gone;
      // Hard linking keeps each name on disk, while trash and delete remove it.
      if (action == "link") {
        QVERIFY2(QFile::exists(path), gone);
      } else {
        QVERIFY2(!QFile::exists(path), gone);
      }
    }
    if (action == "link") {
      // Sharing the kept copy's inode shows that the name now points at that file.
      QCOMPARE(InodeOf(root + "/a/three.txt"), InodeOf(kept));
      QCOMPARE(InodeOf(root + "/c/three.txt"), InodeOf(kept));
    }
    if (action == "trash") {
      // The desktop's trash holds each copy with a note of where it was.
      const QDir trash(data.path() + "/Trash/files");
      // Four copies went to the trash, one file each.
      QCOMPARE(trash.entryList(QDir::Files).size(), 4);
      // Only a's copy of two.txt was trashed, so its info file is plainly two.txt.trashinfo,
      // whereas the two copies of three.txt would share one name. The Path= line keeps where the
      // copy was.
      QFile info(data.path() + "/Trash/info/two.txt.trashinfo");
      QVERIFY(info.open(QIODevice::ReadOnly));
      QVERIFY(info.readAll().contains("Path=" + QFile::encodeName(root) + "/a/two.txt\n"));
    }
  }

  // Replaces a copy after the scan with a new file of the same content. The clean-up must leave it
  // as it is, name it in a warning and keep its group.
  void ReportNamesACopyThatChangedSinceTheScan() {
    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    const QString changed = root + "/b/three.txt";
    // Removing the file and writing it again makes a different file from the one the scan
    // recorded, though the bytes are equal.
    QFile::remove(changed);
    scanned->tree.File("b/three.txt", "3333");  // another file now, with the same content

    // Keeping what is in a: three.txt loses c and would lose b, two.txt loses b.
    *scanned->chosenFolder = scanned->tree.PathBytes("a");
    const CleanupSeen seen = CleanUpThroughTheDialog(window, [](CleanupDialog& dialog) {
      dialog.parts().keepBelow->click();
      dialog.parts().deleteCopies->click();
    });
    QCOMPARE(seen.report->icon, QMessageBox::Warning);
    // c's three.txt (4 bytes) and b's two.txt (2 bytes) are deleted, which makes 2 copies and 6
    // bytes. b's three.txt is named instead, and last.dat has no copy in a, so it is untouched.
    QCOMPARE(seen.report->text, QString("2 copies deleted, 6 bytes freed.\n\n"
                                        "This copy was left as it is and stays in the list:\n\n"
                                        "%1: changed since the scan")
                                    .arg(changed));
    QVERIFY(QFile::exists(changed));
    QVERIFY(QFile::exists(root + "/a/three.txt"));
    QVERIFY(!QFile::exists(root + "/c/three.txt"));
    QVERIFY(!QFile::exists(root + "/b/two.txt"));
    const auto& ui = AllParts(window);
    // three.txt keeps its copies in a and b and stays a group. two.txt is down to a's copy, and
    // last.dat was never touched.
    QCOMPARE(GroupNames(*ui.groupList), (QStringList{"last.dat", "three.txt"}));
    // The caption shows 2, the same as the number of groups listed.
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 2"));
    QVERIFY(ui.cleanUpButton->isEnabled());
  }

  // The worker is held after its third copy until the progress window has come up, so that
  // the window can be looked at during the work and its Cancel pressed.
  void CancelPartWayKeepsWhatWasDone() {
    // 20 pairs leave work still to do when the worker is held at its third copy, so the cancel
    // arrives mid-run.
    constexpr int kPairs = 20;
    const auto scanned = ScanTree([](const FileTree& tree) { BuildPairs(tree, kPairs); });
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    std::atomic<bool> release{false};
    // DirectConnection runs the slot in the thread that emits the signal, so the worker itself is
    // held. The window's thread stays free to show the progress window.
    QObject::connect(
        &window.Cleanup(), &BackgroundCleanup::CopyHandled, &window.Cleanup(),
        [&release](qint64 done, qint64) {
          // Holds only when the first argument reaches 3; every other call returns at once.
          if (done != 3) return;
          // The 20-second deadline releases the worker even if the release never comes, so a
          // failing test does not hang.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!release.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        Qt::DirectConnection);

    // These are filled inside the progress window's handler, while the worker is held.
    bool busyWhileWorking = false;
    bool closeRefused = false;
    QString progressLabel;
    WhenModalAppears<CleanupProgressWindow>([&](CleanupProgressWindow& progress) {
      // While the work runs, both lists are empty, and every control that could start, stop or
      // exit is off, as is the drive list.
      busyWhileWorking = window.IsCleaningUp() && ui.groupList->model()->rowCount() == 0 &&
                         ui.locationList->model()->rowCount() == 0 &&
                         !ui.cleanUpButton->isEnabled() && !ui.startItem->isEnabled() &&
                         !ui.stopItem->isEnabled() && !ui.exitItem->isEnabled() &&
                         !ui.driveList->isEnabled();
      // Closing the main window must fail and leave the window shown while the clean-up runs.
      closeRefused = !window.close() && window.isVisible();
      // Cancel is pressed while the worker is still held at its third copy, so no fourth copy is
      // done.
      QTest::mouseClick(progress.parts().cancelButton, Qt::LeftButton);
      // Read after Cancel, when the label reports that the clean-up is cancelling.
      progressLabel = progress.parts().label->text();
      // Lets the held worker go on, and it then meets the cancel.
      release = true;
    });
    *scanned->chosenFolder = scanned->tree.PathBytes("a");
    // Keeping folder a deletes each pair's copy in b.
    const CleanupSeen seen = CleanUpThroughTheDialog(window, [](CleanupDialog& dialog) {
      dialog.parts().keepBelow->click();
      dialog.parts().deleteCopies->click();
    });
    QVERIFY(busyWhileWorking);
    QVERIFY(closeRefused);
    QCOMPARE(progressLabel, QString("Cancelling..."));
    // 3 copies of 4 bytes each give 12 bytes.
    QCOMPARE(seen.report->text, QString("The clean-up was cancelled; what was done stays done.\n"
                                        "3 copies deleted, 12 bytes freed."));

    int gone = 0;
    for (int i = 0; i < kPairs; ++i) {
      // Every copy in a stays, so only copies in b can be gone, and exactly 3 of them are.
      QVERIFY(QFile::exists(scanned->tree.Root() + QString("/a/pair%1.txt").arg(i)));
      if (!QFile::exists(scanned->tree.Root() + QString("/b/pair%1.txt").arg(i))) ++gone;
    }
    QCOMPARE(gone, 3);
    // The 3 finished pairs leave the list. The other 17 stay groups, and the caption counts 17 as
    // well.
    QCOMPARE(ui.groupList->model()->rowCount(), kPairs - 3);
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: %1").arg(kPairs - 3));
    QVERIFY(ui.cleanUpButton->isEnabled());
    QVERIFY(ui.exitItem->isEnabled());
  }

  // The preview lists every copy that stays and goes; unticking a group and keeping another copy
  // change the summary, the question and then what is done.
  void PreviewFollowsTheTicksAndTheCleanUpDoesWhatIsTicked() {
    const auto scanned = ScanTree(BuildTree);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    // The oldest copy of each group is the one in a, or in b for last.dat.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    for (const char* path : {"a/three.txt", "b/three.txt", "c/three.txt", "a/two.txt", "b/two.txt",
                             "b/last.dat", "c/last.dat"}) {
      // Every copy first gets the same time, so only the three set older below differ.
      SetModified(root + "/" + path, now);
    }
    const QDateTime old = now.addDays(-3);
    // The oldest copies are a's three.txt, a's two.txt and b's last.dat, the first three paths
    // expected in `summaries`.
    for (const char* older : {"a/three.txt", "a/two.txt", "b/last.dat"}) {
      SetModified(root + "/" + older, old);
    }
    QVERIFY(ScanAndWait(window));

    QStringList paths;
    QStringList states;
    QStringList times;
    QStringList summaries;
    bool keepOffOnGroup = false;
    bool keepOffOnKept = false;
    const CleanupSeen seen = CleanUpThroughTheDialog(window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      QAbstractItemModel& preview = *ui.preview->model();
      const QModelIndex three = GroupRow(preview, "three.txt");
      const QModelIndex two = GroupRow(preview, "two.txt");
      const QModelIndex last = GroupRow(preview, "last.dat");
      // Three columns of three.txt's copies: the full path, the Action and the Modified text.
      // Paths and Actions are sorted so their order does not matter.
      paths = CopyTexts(preview, three, CleanupPreviewModel::kCopy);
      states = CopyTexts(preview, three, CleanupPreviewModel::kState);
      times = CopyTexts(preview, three, CleanupPreviewModel::kModified);
      paths.sort();
      states.sort();
      summaries << KeptPath(preview, three) << KeptPath(preview, two) << KeptPath(preview, last);

      // Unticking two.txt drops its one copy that would go, 2 bytes. That leaves 3 copies in 2
      // groups: 2 × 4 + 4 = 12 bytes.
      ToggleRow(*ui.preview, two);  // two.txt is left alone
      // The Action of b's two.txt, found by its path in column 0, now reads "left alone".
      summaries << ui.summaryLabel->text()
                << CopyTexts(preview, two, CleanupPreviewModel::kState)
                       .at(static_cast<int>(
                           CopyTexts(preview, two, 0).indexOf(root + "/b/two.txt")));
      // With the group row current, the keep button is off.
      keepOffOnGroup = !ui.keepCopyButton->isEnabled();

      // c's copy of three.txt stays in place of a's, which now goes.
      const QModelIndex cThree = preview.index(
          static_cast<int>(CopyTexts(preview, three, 0).indexOf(root + "/c/three.txt")), 0, three);
      // Keeping c's copy changes which copy of three.txt stays: a's now goes with b's. That is
      // still 2 copies of 4 bytes, so the summary does not change.
      ui.preview->setCurrentIndex(cThree);
      QTest::mouseClick(ui.keepCopyButton, Qt::LeftButton);
      // The kept row is now current, and for it the keep button is off.
      keepOffOnKept = !ui.keepCopyButton->isEnabled();
      summaries << KeptPath(preview, three) << ui.summaryLabel->text();

      // b's copy of three.txt is unticked alone; its group stays in.
      ToggleRow(*ui.preview,
                preview.index(
                    static_cast<int>(CopyTexts(preview, three, 0).indexOf(root + "/b/three.txt")),
                    0, three));
      // Unticking b's copy leaves a's three.txt and c's last.dat: 2 copies in 2 groups, 8 bytes.
      summaries << ui.summaryLabel->text();
      // Delete is chosen after the ticks, which stay as they were set.
      ui.deleteCopies->click();
    });
    QCOMPARE(paths,
             (QStringList{root + "/a/three.txt", root + "/b/three.txt", root + "/c/three.txt"}));
    QCOMPARE(states, (QStringList{"goes", "goes", "stays"}));
    // One copy's Modified text shows a's old time, formatted as the window formats it.
    QVERIFY(times.contains(CreatedText(FileTimeToDateTime({old.toSecsSinceEpoch(), 0}))));
    QCOMPARE(summaries,
             (QStringList{root + "/a/three.txt", root + "/a/two.txt", root + "/b/last.dat",
                          "3 copies in 2 groups (12 bytes) will be moved to the trash",
                          "left alone", root + "/c/three.txt",
                          "3 copies in 2 groups (12 bytes) will be moved to the trash",
                          "2 copies in 2 groups (8 bytes) will be moved to the trash"}));
    QVERIFY(keepOffOnGroup);
    QVERIFY(keepOffOnKept);
    QCOMPARE(seen.question->text, QString("Are you sure you want to delete 2 copies in 2 groups?\n"
                                          "Some applications might not work any longer when you "
                                          "delete these files."));
    // The deleted copies are a's three.txt and c's last.dat, 4 + 4 bytes.
    QCOMPARE(seen.report->text, QString("2 copies deleted, 8 bytes freed."));
    for (const char* stays :
         {"b/three.txt", "c/three.txt", "a/two.txt", "b/two.txt", "b/last.dat"}) {
      QVERIFY2(QFile::exists(root + "/" + stays), stays);
    }
    QVERIFY(!QFile::exists(root + "/a/three.txt"));
    QVERIFY(!QFile::exists(root + "/c/last.dat"));
    // two.txt was left alone and keeps its group. last.dat lost a copy and is no longer a group.
    // three.txt keeps its copies in b and c.
    QCOMPARE(GroupNames(*window.Files().parts().groupList), (QStringList{"three.txt", "two.txt"}));
  }

  // What the user unticked and kept outlasts every change of rule and of protected folders; a
  // choice that a change overrules shows why, and comes back when the change is undone. The
  // clean-up then does exactly what the preview showed.
  void ChoicesOutlastChangesOfRuleAndProtectedFolders() {
    // Modified days ago, per folder; "a" holds the shortest paths.
    const std::vector<std::tuple<const char*, QByteArray, std::array<int, 3>>> files{
        {"three.txt", "3333", {2, 3, 1}},
        {"keep.bin", QByteArray(2048, 'k'), {1, 3, 2}},
        {"two.txt", "22", {2, 1, 0}},
        {"pic.jpg", "pppp", {2, 0, 1}}};
    // An age of 0 means there is no copy in that folder, so two.txt has no copy in ccc and pic.jpg
    // none in bb.
    const QStringList folders{"a", "bb", "ccc"};
    const auto scanned = ScanTree([&](const FileTree& tree) {
      for (const auto& [name, content, ages] : files) {
        for (int f = 0; f < 3; ++f) {
          // Files are made only where the age is above 0.
          if (ages[static_cast<std::size_t>(f)] > 0) tree.File(folders[f] + "/" + name, content);
        }
      }
      // This folder exists only to be protected while holding no copy.
      tree.Folder("empty");
    });
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    for (const auto& [name, content, ages] : files) {
      for (int f = 0; f < 3; ++f) {
        const int age = ages[static_cast<std::size_t>(f)];
        // Ages are whole days back from a time cut to the second. The oldest copy is therefore
        // bb's for three.txt and keep.bin, and a's for two.txt and pic.jpg.
        if (age > 0) SetModified(root + "/" + folders[f] + "/" + name, now.addDays(-age));
      }
    }
    QVERIFY(ScanAndWait(window));
    // A protected folder that holds no copy.
    *scanned->protectedFolders = {scanned->tree.PathBytes("empty")};

    // Oldest, shortest path or newest: the kept copies differ per group.
    const QStringList byShortestPath{
        "keep.bin [x] 2 of 3 copies go, 2.0 KiB each",
        "  a/keep.bin [x] goes",
        "  bb/keep.bin [x] goes",
        "  ccc/keep.bin     stays",
        "pic.jpg [x] 1 of 2 copies go, 4 bytes each",
        "  a/pic.jpg     stays",
        "  ccc/pic.jpg [x] goes",
        "three.txt [-] 1 of 3 copies go, 4 bytes each",
        "  a/three.txt     stays",
        "  bb/three.txt [x] goes",
        "  ccc/three.txt [ ] left alone",
        "two.txt [ ] 0 of 2 copies go, 2 bytes each",
        "  a/two.txt     stays",
        "  bb/two.txt [ ] left alone",
        "4 copies in 3 groups (4104 bytes) will be moved to the trash"};
    // With ccc protected, pic.jpg's only other copy is protected, so its group is left alone.
    // three.txt's unticked ccc copy is now protected, so its group's box is full again.
    // ccc/keep.bin was kept by hand and stays.
    const QStringList cccProtected{
        "keep.bin [x] 2 of 3 copies go, 2.0 KiB each",
        "  a/keep.bin [x] goes",
        "  bb/keep.bin [x] goes",
        "  ccc/keep.bin     stays",
        "pic.jpg     left alone (every other copy is protected)",
        "  a/pic.jpg     stays",
        "  ccc/pic.jpg     protected",
        "three.txt [x] 1 of 3 copies go, 4 bytes each",
        "  a/three.txt     stays",
        "  bb/three.txt [x] goes",
        "  ccc/three.txt     protected",
        "two.txt [ ] 0 of 2 copies go, 2 bytes each",
        "  a/two.txt     stays",
        "  bb/two.txt [ ] left alone",
        QString("3 copies in 2 groups (4100 bytes) will be moved to the trash") +
            "; 1 group left alone (protected)"};
    // Worked totals: on opening, 2 × 4 + 2 × 2048 + 2 + 4 = 4110 bytes in 6 copies. After the
    // choices, 4096 + 4 + 4 = 4104. Newest puts a's three.txt back in for 4108. Protecting ccc
    // drops pic.jpg's 4 bytes for 4100.
    const std::vector<std::pair<QString, QStringList>> expected{
        {"opened, oldest copy",
         {"keep.bin [x] 2 of 3 copies go, 2.0 KiB each", "  a/keep.bin [x] goes",
          "  bb/keep.bin     stays", "  ccc/keep.bin [x] goes",
          "pic.jpg [x] 1 of 2 copies go, 4 bytes each", "  a/pic.jpg     stays",
          "  ccc/pic.jpg [x] goes", "three.txt [x] 2 of 3 copies go, 4 bytes each",
          "  a/three.txt [x] goes", "  bb/three.txt     stays", "  ccc/three.txt [x] goes",
          "two.txt [x] 1 of 2 copies go, 2 bytes each", "  a/two.txt     stays",
          "  bb/two.txt [x] goes", "6 copies in 4 groups (4110 bytes) will be moved to the trash"}},
        {"a copy and a group unticked, another copy kept",
         {"keep.bin [x] 2 of 3 copies go, 2.0 KiB each", "  a/keep.bin [x] goes",
          "  bb/keep.bin [x] goes", "  ccc/keep.bin     stays",
          "pic.jpg [x] 1 of 2 copies go, 4 bytes each", "  a/pic.jpg     stays",
          "  ccc/pic.jpg [x] goes", "three.txt [-] 1 of 3 copies go, 4 bytes each",
          "  a/three.txt [x] goes", "  bb/three.txt     stays", "  ccc/three.txt [ ] left alone",
          "two.txt [ ] 0 of 2 copies go, 2 bytes each", "  a/two.txt     stays",
          "  bb/two.txt [ ] left alone",
          "4 copies in 3 groups (4104 bytes) will be moved to the trash"}},
        // The unticked copy is the one the rule keeps now.
        {"newest copy",
         {"keep.bin [x] 2 of 3 copies go, 2.0 KiB each", "  a/keep.bin [x] goes",
          "  bb/keep.bin [x] goes", "  ccc/keep.bin     stays",
          "pic.jpg [x] 1 of 2 copies go, 4 bytes each", "  a/pic.jpg [x] goes",
          "  ccc/pic.jpg     stays", "three.txt [x] 2 of 3 copies go, 4 bytes each",
          "  a/three.txt [x] goes", "  bb/three.txt [x] goes", "  ccc/three.txt     stays",
          "two.txt [ ] 0 of 2 copies go, 2 bytes each", "  a/two.txt [ ] left alone",
          "  bb/two.txt     stays",
          "5 copies in 3 groups (4108 bytes) will be moved to the trash"}},
        {"shortest path", byShortestPath},
        // The unticked copy is protected now; the copy kept stays though protected.
        {"ccc protected", cccProtected},
        {"a folder that holds no copy removed", cccProtected},
        {"ccc no longer protected", byShortestPath},
        // The copy kept stays though not below the folder; pic.jpg has no copy there.
        {"first copy below bb",
         {"keep.bin [x] 2 of 3 copies go, 2.0 KiB each", "  a/keep.bin [x] goes",
          "  bb/keep.bin [x] goes", "  ccc/keep.bin     stays",
          "three.txt [-] 1 of 3 copies go, 4 bytes each", "  a/three.txt [x] goes",
          "  bb/three.txt     stays", "  ccc/three.txt [ ] left alone",
          "two.txt [ ] 0 of 2 copies go, 2 bytes each", "  a/two.txt [ ] left alone",
          "  bb/two.txt     stays",
          "3 copies in 2 groups (4100 bytes) will be moved to the trash"}},
        {"shortest path again", byShortestPath},
    };

    // One list of rows per step, compared with `expected` step by step.
    std::vector<QStringList> seen;
    std::vector<bool> actionFits;
    const CleanupSeen cleanup = CleanUpThroughTheDialog(window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      QTreeView& view = *ui.preview;
      const QAbstractItemModel& preview = *view.model();
      const auto copyRow = [&](const char* group, const QString& path) {
        const QModelIndex row = GroupRow(preview, group);
        return preview.index(
            static_cast<int>(CopyTexts(preview, row, 0).indexOf(root + "/" + path)), 0, row);
      };
      // Every Action text fits its column, or is whole in its hint.
      const int margins =
          2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
      // Only top-level rows, the four groups, are checked. Each Action text must fit its column,
      // and its tooltip must repeat the text.
      for (int row = 0; row < preview.rowCount(); ++row) {
        const QModelIndex state = preview.index(row, CleanupPreviewModel::kState);
        actionFits.push_back(view.fontMetrics().horizontalAdvance(state.data().toString()) +
                                     margins <=
                                 view.header()->sectionSize(CleanupPreviewModel::kState) &&
                             state.data(Qt::ToolTipRole) == state.data());
      }
      seen.push_back(PreviewState(dialog, root));
      // Unticks ccc's three.txt on its own, then the whole two.txt group, then keeps ccc's
      // keep.bin in place of bb's. Every later step must carry these choices.
      ToggleRow(view, copyRow("three.txt", "ccc/three.txt"));
      ToggleRow(view, GroupRow(preview, "two.txt"));
      view.setCurrentIndex(copyRow("keep.bin", "ccc/keep.bin"));
      QTest::mouseClick(ui.keepCopyButton, Qt::LeftButton);
      seen.push_back(PreviewState(dialog, root));
      // The newest rule keeps ccc's three.txt, the copy that was unticked, so it loses its box and
      // stays. two.txt stays unticked.
      ui.keepNewest->click();
      seen.push_back(PreviewState(dialog, root));
      ui.keepShortest->click();
      seen.push_back(PreviewState(dialog, root));
      *scanned->chosenFolder = scanned->tree.PathBytes("ccc");
      // The chooser answers ccc, which is added to the protected folders.
      QTest::mouseClick(ui.addProtectedButton, Qt::LeftButton);
      seen.push_back(PreviewState(dialog, root));
      // The empty folder is removed first, which changes nothing because it holds no copy.
      ClickFolder(*ui.protectedList, root + "/empty");
      QTest::mouseClick(ui.removeProtectedButton, Qt::LeftButton);
      seen.push_back(PreviewState(dialog, root));
      // Removing ccc restores the unticked three.txt copy and pic.jpg's group as they were under
      // the shortest path rule.
      ClickFolder(*ui.protectedList, root + "/ccc");
      QTest::mouseClick(ui.removeProtectedButton, Qt::LeftButton);
      seen.push_back(PreviewState(dialog, root));
      *scanned->chosenFolder = scanned->tree.PathBytes("bb");
      // Under the folder rule with bb, pic.jpg has no copy there and drops out, while keep.bin
      // keeps ccc's copy, kept by hand.
      ui.keepBelow->click();
      seen.push_back(PreviewState(dialog, root));
      // Back on the shortest path rule, the rows match its first showing.
      ui.keepShortest->click();
      seen.push_back(PreviewState(dialog, root));
      // Delete is chosen last, so the report counts what the final preview shows.
      ui.deleteCopies->click();
    });
    QCOMPARE(actionFits, std::vector<bool>(4, true));
    QCOMPARE(seen.size(), expected.size());
    for (std::size_t step = 0; step < expected.size(); ++step) {
      const auto& [what, rows] = expected[step];
      // Prints the full preview of a step that differs, with its name, before the comparison
      // fails.
      if (seen[step] != rows) qWarning() << what << "\n" << seen[step].join("\n");
      QCOMPARE(seen[step], rows);
    }
    // The last preview removes bb's three.txt, a's and bb's keep.bin and ccc's pic.jpg: 4 + 2048 +
    // 2048 + 4 = 4104 bytes.
    QCOMPARE(cleanup.report->text, QString("4 copies deleted, 4104 bytes freed."));
    for (const char* gone : {"bb/three.txt", "a/keep.bin", "bb/keep.bin", "ccc/pic.jpg"}) {
      QVERIFY2(!QFile::exists(root + "/" + gone), gone);
    }
    for (const char* stays :
         {"a/three.txt", "ccc/three.txt", "ccc/keep.bin", "a/two.txt", "bb/two.txt", "a/pic.jpg"}) {
      QVERIFY2(QFile::exists(root + "/" + stays), stays);
    }
    // "Clean Up" remembers the folders as the user left them.
    QVERIFY(scanned->protectedFolders->empty());
  }

  // Copies in a protected folder are never acted on, whatever the rule; a group whose every other
  // copy is protected is shown left alone and counted; the folders are remembered by "Clean Up"
  // alone.
  void ProtectedFoldersAreNeverTouchedAndRemembered() {
    // b holds a copy of every group. Both copies of one.txt are under b, and two.txt gains a third
    // copy in b/inner.
    const auto scanned = ScanTree([](const FileTree& tree) {
      BuildTree(tree);
      tree.File("b/inner/two.txt", "22");
      tree.File("b/one.txt", "1");  // every copy protected
      tree.File("b/only/one.txt", "1");
    });
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    const QDateTime now = QDateTime::currentDateTime();
    // The oldest copies are a's for three.txt and two.txt and b's for last.dat. The newest are
    // c's, b/inner's and c's. one.txt keeps the time it was made.
    for (const auto& [path, daysAgo] :
         std::vector<std::pair<const char*, int>>{{"a/three.txt", 3},
                                                  {"b/three.txt", 2},
                                                  {"c/three.txt", 1},
                                                  {"a/two.txt", 3},
                                                  {"b/two.txt", 2},
                                                  {"b/inner/two.txt", 1},
                                                  {"b/last.dat", 3},
                                                  {"c/last.dat", 1}}) {
      SetModified(root + "/" + path, now.addDays(-daysAgo));
    }
    QVERIFY(ScanAndWait(window));
    // Chosen through a link: kept and shown as chosen, and known by the folder it leads to.
    QVERIFY(QFile::link(root + "/b", root + "/to-b"));
    *scanned->chosenFolder = scanned->tree.PathBytes("to-b");

    QStringList seenInDialog;
    const CleanupSeen seen = CleanUpThroughTheDialog(window, [&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      // Before any protection: 2 × 4 + 2 × 2 + 4 + 1 = 17 bytes in 6 copies.
      seenInDialog << ui.summaryLabel->text();
      // The chooser answers to-b, the link to b, so the copies under b and b/inner count as
      // protected.
      QTest::mouseClick(ui.addProtectedButton, Qt::LeftButton);
      QAbstractItemModel& preview = *ui.preview->model();
      // Oldest: a's three.txt stays and c's goes; b's protected last.dat stays and c's goes.
      const QModelIndex one = GroupRow(preview, "one.txt");
      // Records the listed folder, the summary, three.txt's protected Actions, the number of
      // groups, and for one.txt its group Action, its copies' Actions and whether it has a check
      // box.
      seenInDialog << ui.protectedList->item(0)->text() << ui.summaryLabel->text()
                   << CopyTexts(preview, GroupRow(preview, "three.txt"),
                                CleanupPreviewModel::kState)
                          .filter("protected")
                          .join(",")
                   << QString::number(preview.rowCount())
                   << one.siblingAtColumn(CleanupPreviewModel::kState).data().toString()
                   << CopyTexts(preview, one, CleanupPreviewModel::kState).join(",")
                   << QString::number(one.data(Qt::CheckStateRole).isValid());
      // Newest: c's three.txt stays, a's goes; b/inner's two.txt stays, a's goes.
      ui.keepNewest->click();
      // Newest: c's three.txt stays and a's goes. b/inner's two.txt stays and a's goes. last.dat's
      // newest copy is c's, and its only other copy is protected. Total 4 + 2 = 6 bytes.
      seenInDialog << ui.summaryLabel->text();
      ui.deleteCopies->click();
    });
    const QString twoProtected = "; 2 groups left alone (protected)";
    // With b protected under the oldest rule, three.txt and last.dat each lose c's 4-byte copy, 8
    // bytes in all. two.txt and one.txt have no unprotected copy to remove, so they are the 2
    // groups left alone. one.txt's group shows no check box, recorded as "0".
    QCOMPARE(seenInDialog,
             (QStringList{
                 "6 copies in 4 groups (17 bytes) will be moved to the trash", root + "/to-b",
                 "2 copies in 2 groups (8 bytes) will be moved to the trash" + twoProtected,
                 "protected", "4", "left alone (every other copy is protected)", "stays,protected",
                 "0", "2 copies in 2 groups (6 bytes) will be moved to the trash" + twoProtected}));
    // The folder is stored as chosen, through the link.
    QCOMPARE(*scanned->protectedFolders, std::vector<std::string>{scanned->tree.PathBytes("to-b")});
    QCOMPARE(seen.report->text, QString("2 copies deleted, 6 bytes freed."));
    // Only a's three.txt and two.txt were deleted. Every copy under b survives, and so do c's.
    QVERIFY(!QFile::exists(root + "/a/three.txt"));
    QVERIFY(!QFile::exists(root + "/a/two.txt"));
    for (const char* stays : {"b/three.txt", "c/three.txt", "b/two.txt", "b/inner/two.txt",
                              "b/last.dat", "c/last.dat", "b/one.txt", "b/only/one.txt"}) {
      QVERIFY2(QFile::exists(root + "/" + stays), stays);
    }

    // The next dialog starts with the folder. Removing it and then cancelling, even after
    // answering No to the question, leaves it remembered.
    for (const bool askFirst : {false, true}) {
      bool listed = false;
      WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
        const auto& ui = dialog.parts();
        // The next dialog lists the stored folder and nothing else.
        listed =
            ui.protectedList->count() == 1 && ui.protectedList->item(0)->text() == root + "/to-b";
        // Selecting and removing the folder changes only the dialog.
        ui.protectedList->item(0)->setSelected(true);
        QTest::mouseClick(ui.removeProtectedButton, Qt::LeftButton);
        if (askFirst) {
          // With askFirst, "Clean Up" is clicked and its question answered No before cancelling.
          AnswerNextBox(QMessageBox::No);
          QTest::mouseClick(ui.cleanUpButton, Qt::LeftButton);
        }
        // Cancel with changes asks whether to discard them, and Yes closes the dialog.
        AnswerNextBox(QMessageBox::Yes);  // discards the changes
        QTest::mouseClick(ui.cancelButton, Qt::LeftButton);
      });
      QTest::mouseClick(window.parts().cleanUpButton, Qt::LeftButton);
      QVERIFY(listed);
      // After either way out, the stored list still holds to-b.
      QCOMPARE(*scanned->protectedFolders,
               std::vector<std::string>{scanned->tree.PathBytes("to-b")});
    }
  }

  // Removing one name of a file that has others frees nothing: the preview says so and leaves
  // its bytes out of the summary, also once another copy is kept in its place.
  void ACopyWhoseFileHasOtherNamesFreesNothing() {
    const auto scanned = ScanTree(
        [](const FileTree& tree) {
          tree.File("a/x.bin", QByteArray(1000, 'x'));
          tree.File("c/z.bin", QByteArray(1000, 'x'));
          tree.Folder("b");
          // ::link makes b/y.bin a second name of a/x.bin's file, and it must return 0.
          QCOMPARE(::link(tree.PathBytes("a/x.bin").c_str(), tree.PathBytes("b/y.bin").c_str()), 0);
          tree.File("a/w.txt", "plain");
          tree.File("c/w.txt", "plain");
        },
        true);
    QVERIFY(scanned);
    const QString root = scanned->tree.Root();
    *scanned->chosenFolder = scanned->tree.PathBytes("c");
    QStringList seen;
    WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      const auto& ui = dialog.parts();
      // Keeping copies below c keeps c/z.bin and c/w.txt, so a/w.txt (5 bytes) and the linked copy
      // go.
      ui.keepBelow->click();
      QAbstractItemModel& preview = *ui.preview->model();
      QModelIndex linked;
      // The .bin group is the one whose copy paths contain ".bin".
      for (int row = 0; row < preview.rowCount(); ++row) {
        const QModelIndex group = preview.index(row, 0);
        if (CopyTexts(preview, group, 0).join(",").contains(".bin")) linked = group;
      }
      // The pattern matches the linked file by either of its two names.
      const int linkedCopy = static_cast<int>(
          CopyTexts(preview, linked, 0).indexOf(QRegularExpression(".*/(a/x|b/y)\\.bin")));
      const QModelIndex copy = preview.index(linkedCopy, CleanupPreviewModel::kState, linked);
      // The copy's Action and its tooltip both say it frees nothing. The summary counts only
      // w.txt's 5 bytes, over 2 copies in 2 groups.
      seen << copy.data().toString() << copy.data(Qt::ToolTipRole).toString()
           << ui.summaryLabel->text();
      // With delete chosen, the summary's wording changes, but it still counts 5 bytes.
      ui.deleteCopies->click();
      seen << ui.summaryLabel->text();
      // The copy in c goes in its place and frees its bytes.
      ui.preview->setCurrentIndex(copy.siblingAtColumn(0));
      QTest::mouseClick(ui.keepCopyButton, Qt::LeftButton);
      QStringList states = CopyTexts(preview, linked, CleanupPreviewModel::kState);
      states.sort();
      seen << states.join(",") << ui.summaryLabel->text();
      dialog.done(QDialog::Rejected);
    });
    QTest::mouseClick(scanned->window->parts().cleanUpButton, Qt::LeftButton);
    const QString freesNothing = "goes (frees nothing: other names hold it)";
    QCOMPARE(seen,
             (QStringList{freesNothing, freesNothing,
                          "2 copies in 2 groups (5 bytes) will be moved to the trash",
                          "2 copies in 2 groups will be deleted, freeing 5 bytes", "goes,stays",
                          "2 copies in 2 groups will be deleted, freeing 1005 bytes"}));
  }

  // The oldest copy stays; of copies modified together and alike in name and folders, the
  // shortest path, then the first found.
  void DefaultRuleSettlesTiesByPathThenOrderFound() {
    // A minute back and on a whole second, so the five files set to it share exactly one time.
    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()).addSecs(-60);
    const auto scanned = ScanTree([](const FileTree& tree) {
      // The tie.txt copies differ only in path length. The even.txt paths are equally long. The
      // old.txt copy with the longer path is older.
      tree.File("a/deep/er/tie.txt", "tie");
      tree.File("b/tie.txt", "tie");
      tree.File("c/even.txt", "even");
      tree.File("d/even.txt", "even");
      tree.File("e/long/path/old.txt", "old");
      tree.File("f/old.txt", "old");
    });
    QVERIFY(scanned);
    const QString root = scanned->tree.Root();
    for (const char* path :
         {"a/deep/er/tie.txt", "b/tie.txt", "c/even.txt", "d/even.txt", "f/old.txt"}) {
      SetModified(root + "/" + path, now);
    }
    // One day older, so old.txt is kept by age despite its longer path.
    SetModified(root + "/e/long/path/old.txt", now.addDays(-1));
    QVERIFY(ScanAndWait(*scanned->window));
    QString firstFoundEven;
    // The first found copy of even.txt is read from the engine as its group's first full path, not
    // assumed.
    for (const DuplicateGroup& group : scanned->window->Engine().Groups()) {
      if (group.FileName() == "even.txt")
        firstFoundEven = QString::fromStdString(group.FullPath(0));
    }

    QStringList kept;
    QString hint;
    WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      const QAbstractItemModel& preview = *dialog.parts().preview->model();
      for (const char* name : {"tie.txt", "even.txt", "old.txt"}) {
        // KeptPath gives the full path of the copy whose Action is "stays".
        kept << KeptPath(preview, GroupRow(preview, name));
      }
      hint = dialog.parts().oldestHint->text();
      // Rejected at once. Nothing was changed, and no box is armed.
      dialog.reject();
    });
    QTest::mouseClick(scanned->window->parts().cleanUpButton, Qt::LeftButton);
    QCOMPARE(kept,
             (QStringList{root + "/b/tie.txt", firstFoundEven, root + "/e/long/path/old.txt"}));
    // Guards against no even.txt group being found, where both sides of the comparison above would
    // be empty.
    QVERIFY(!firstFoundEven.isEmpty());
    QCOMPARE(hint, QString("Of copies modified at the same time: the one without a copy mark in "
                           "its name, then the one outside backup folders, then the shortest "
                           "path, then the one found first."));
  }
  // A file system that cannot share blocks is told once, for all its copies, and none is touched.
  void SharingOnAFileSystemThatCannotIsRefusedOnce() {
    // /dev/shm is a tmpfs mount on Linux, where this test expects that blocks cannot be shared.
    const auto scanned = ScanTreeBelow("/dev/shm", BuildTree);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    // The inode is kept to show below that a's three.txt was not replaced.
    const ino_t before = InodeOf(root + "/a/three.txt");

    const QStringList texts = ShareSpaceThroughTheDialog(window);
    // Only one box comes up, the refusal, which also says that nothing is left to share. No
    // question and no report follow.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith("This file system cannot share blocks between files: " + root),
             qPrintable(texts[0]));
    QVERIFY2(texts[0].endsWith("(4 copies not touched)\n\nNo copy is left to share its blocks."),
             qPrintable(texts[0]));
    // The file system is named once, not once per copy.
    QCOMPARE(texts[0].count("cannot share"), 1);
    QCOMPARE(GroupNames(*window.Files().parts().groupList),
             (QStringList{"last.dat", "three.txt", "two.txt"}));
    // The same inode as before means the file was left in place.
    QCOMPARE(InodeOf(root + "/a/three.txt"), before);
    for (const char* copy : {"a/three.txt", "b/three.txt", "c/three.txt", "b/two.txt"}) {
      QVERIFY2(QFile::exists(root + "/" + copy), copy);
    }
  }

  // Copies that share their blocks stay where they are, files of their own, and in their groups.
  void SharingOnXfsReportsTheBytesShared() {
    // Declared before the scanned window, so the window and its tree are destroyed before the
    // image is unmounted.
    const XfsImage xfs;
    if (!xfs.Mounted()) QSKIP("needs root, mkfs.xfs and a loop device to make an XFS");
    const auto scanned = ScanTreeBelow(xfs.MountPoint(), BuildTree);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const QString root = scanned->tree.Root();
    // Sharing keeps every copy a file of its own, so this inode must be the same after the
    // clean-up.
    const ino_t before = InodeOf(root + "/c/three.txt");

    const QStringList texts = ShareSpaceThroughTheDialog(window);
    // The question comes first, then the report: 4 copies shared 14 bytes, and none had shared
    // before.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QString("Are you sure you want 4 copies in 3 groups to share their blocks "
                               "with the copies that stay?\nEvery copy stays a file of its own "
                               "and keeps its name, owner, permissions and times."));
    QCOMPARE(texts[1], QString("4 copies share their blocks with the copies that stay.\n"
                               "Already Shared: 0\nBytes Shared: 14"));
    QCOMPARE(GroupNames(*window.Files().parts().groupList),
             (QStringList{"last.dat", "three.txt", "two.txt"}));
    QCOMPARE(InodeOf(root + "/c/three.txt"), before);
  }
  void DeleteSelectedOffersToShareTheBlocks_data() {
    QTest::addColumn<QString>("fileSystem");
    QTest::newRow("xfs") << "xfs";
    QTest::newRow("tmpfs") << "tmpfs";
  }
  // "Share Blocks" in the question of "Delete Selected" keeps the chosen copies, sharing the
  // blocks of the one not chosen; a file system that cannot is named once in the report.
  void DeleteSelectedOffersToShareTheBlocks() {
    QFETCH(QString, fileSystem);
    // Made for both rows. On tmpfs it is not used, and whether it mounted does not matter there.
    const XfsImage xfs;
    if (fileSystem == "xfs" && !xfs.Mounted()) {
      QSKIP("needs root, mkfs.xfs and a loop device to make an XFS");
    }
    const auto scanned =
        ScanTreeBelow(fileSystem == "xfs" ? xfs.MountPoint() : QString("/dev/shm"), BuildTree);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const QString root = scanned->tree.Root();
    // Clicks the middle of a row's column 0 cell, with the given modifier keys.
    const auto clickRow = [](QTableView& list, int row, Qt::KeyboardModifiers keys = {}) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, keys,
                        list.visualRect(list.model()->index(row, 0)).center());
    };
    int three = 0;
    while (ui.groupList->model()->index(three, 0).data().toString() != "three.txt") ++three;
    clickRow(*ui.groupList, three);
    // Selects copies 0 and 2 of three.txt, the second with a control-click, and leaves the copy in
    // row 1 out.
    clickRow(*ui.locationList, 0);
    clickRow(*ui.locationList, 2, Qt::ControlModifier);

    QString question;
    WhenModalAppears<QMessageBox>([&question](QMessageBox& box) {
      question = box.text();
      for (QAbstractButton* button : box.buttons()) {
        // The & marks the mnemonic in the button's text. Only the Share Blocks button is clicked.
        if (button->text() == "&Share Blocks") QTest::mouseClick(button, Qt::LeftButton);
      }
    });
    // The spy is made before the click, because the work may end inside it.
    QSignalSpy ended(&window, &MainWindow::CleanupEnded);
    std::shared_ptr<BoxSeen> report;
    QObject::connect(
        &window, &MainWindow::CleanupEnded, &window,
        [&report] { report = AnswerNextBox(QMessageBox::Ok); }, Qt::SingleShotConnection);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    // Unlike the helpers above, a missing end fails the test here.
    if (ended.isEmpty()) QVERIFY(ended.wait(20000));
    QVERIFY(question.startsWith("Are you sure you want to delete the selected files?"));
    QVERIFY(report);
    if (fileSystem == "xfs") {
      // The two chosen copies share their 4 bytes each with the copy that stays, 8 bytes in all.
      QCOMPARE(report->text, QString("2 copies share their blocks with the copies that stay.\n"
                                     "Already Shared: 0\nBytes Shared: 8"));
    } else {
      // On tmpfs, the report ends by naming root + "/b" once for both copies.
      QVERIFY2(report->text.endsWith("\n\nThis file system cannot share blocks between files: " +
                                     root + "/b (2 copies not touched)"),
               qPrintable(report->text));
      QCOMPARE(report->text.count("cannot share"), 1);
    }
    // Every group stays, and all three copies still exist, so sharing removed none.
    QCOMPARE(GroupNames(*ui.groupList), (QStringList{"last.dat", "three.txt", "two.txt"}));
    for (const char* copy : {"a/three.txt", "b/three.txt", "c/three.txt"}) {
      QVERIFY2(QFile::exists(root + "/" + copy), copy);
    }
  }
};

// Creates the application object that the widgets need and runs every private slot of the class as
// a test.
QTEST_MAIN(CleanupDialogTest)
#include "cleanup_dialog_test.moc"
