// Folders as lines of the drive list: added through the chooser, a drop or the command line,
// removed, kept between runs, and scanned.

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

#include "tests/ui/window_test_support.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/list_file.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Builds the drive-list text expected for a folder line. It puts the display name first and then
// the folder's path bytes, read as UTF-8, in parentheses. For example, Line("/tmp/t/Pictures",
// "Pictures") gives "Pictures (/tmp/t/Pictures)".
QString Line(const std::string& folder, const QString& name) {
  return name + " (" + QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())) +
         ")";
}

// Reads every row of the drive list in row order, so a comparison checks both which lines are
// present and where each one stands.
QStringList Lines(const MainWindow& window) {
  QStringList lines;
  for (int line = 0; line < window.parts().driveList->count(); ++line) {
    lines << window.parts().driveList->item(line)->text();
  }
  return lines;
}

// Returns the indices of the selected rows in ascending order. A comparison with a list such as
// {1, 2, 3} therefore depends on row positions, not on the order in which the rows were selected.
QList<int> SelectedLines(const MainWindow& window) {
  QList<int> lines;
  for (int line = 0; line < window.parts().driveList->count(); ++line) {
    if (window.parts().driveList->item(line)->isSelected()) lines << line;
  }
  return lines;
}

// The kept folders, as the window hands them over.
struct Memory {
  // Starts as an engaged, empty list rather than nullopt. A window given a Memory therefore
  // recalls an empty list of kept folders and shows no home line. That is why the first check in
  // AddFolderThroughTheChooser sees only the volume's line.
  std::optional<std::vector<std::string>> folders = std::vector<std::string>{};
};

// A shown window over the volumes, whose folder chooser answers with `chosen` and whose folder
// lines are kept in `memory`; without a memory, in the settings.
std::unique_ptr<MainWindow> MakeFolderWindow(std::vector<Volume> volumes,
                                             std::shared_ptr<std::string> chosen = {},
                                             std::shared_ptr<Memory> memory = {}) {
  // Only the hooks set here differ from a default setup. A hook left unset leaves that behaviour
  // to the window.
  MainWindowSetup setup;
  // The volumes are copied into the lambda, so every query of the drives gets the same list for
  // the window's whole life.
  setup.drives = [volumes] { return volumes; };
  // Without a memory, neither folder hook is set, and the window falls back to the settings store
  // that init clears before each test.
  if (memory) {
    setup.recallFolders = [memory] { return memory->folders; };
    setup.keepFolders = [memory](const std::vector<std::string>& folders) {
      memory->folders = folders;
    };
  }
  // A null `chosen` makes the chooser answer with an empty string. The tests treat that answer as
  // a cancel, and a later assignment through the shared pointer changes the next answer without
  // rebuilding the window.
  setup.chooseFolder = [chosen](QWidget*) { return chosen ? *chosen : std::string{}; };
  auto window = std::make_unique<MainWindow>(std::move(setup));
  window->show();
  // Returns nullptr if the window never gets exposed, so every caller checks the pointer with
  // QVERIFY before using it.
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

// Imitates a drop without a real drag session: a drag-enter, then a drop, both sent straight to
// the list's viewport at its centre and carrying the same uri-list data.
void DropUris(QListWidget& list, const QByteArray& uris) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"), uris);
  const QPoint at = list.viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &enter);
  // Checks that the list takes the uri-list format at all before the drop is sent. A failure here
  // is recorded, and only this helper returns early.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(list.viewport(), &drop);
}

QByteArray FileUri(const std::string& path) {
  return "file://" +
         QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/");
}

// Answers the next message box and hands back its text.
std::shared_ptr<QString> CaptureMessage() {
  // The text is shared so that the handler can fill it after this function has returned. It stays
  // empty if no message box ever appears.
  auto text = std::make_shared<QString>();
  WhenModalAppears<QMessageBox>([text](QMessageBox& box) {
    *text = box.windowTitle() + ": " + box.text();
    // Accepting the box ends its modal loop, so the call that raised the warning returns and the
    // test continues.
    box.accept();
  });
  return text;
}

}  // namespace

class FolderRootsTest : public QObject {
  Q_OBJECT

 private slots:
  // Clears the settings store before each test function, so folders and options kept by one test
  // never reach the next. main points the store into a temporary folder first.
  void init() { QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).clear(); }

  // Covers the "Add Folder..." item: its caption, tooltip and place, a cancelled choice, a link, a
  // repeated folder and the volume's own root.
  void AddFolderThroughTheChooser() {
    FileTree tree;
    tree.Folder("Pictures");
    // Makes "shortcut" a symbolic link to Pictures, so the chooser can answer with a path that
    // resolves to a folder already listed.
    QVERIFY(::symlink(tree.PathBytes("Pictures").c_str(), tree.PathBytes("shortcut").c_str()) == 0);
    const auto chosen = std::make_shared<std::string>();
    const auto memory = std::make_shared<Memory>();
    const auto window = MakeFolderWindow({MakeVolume("/", "System")}, chosen, memory);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QCOMPARE(ui.addFolderItem->Caption(), QString("Add Folder..."));
    QCOMPARE(ui.addFolderItem->toolTip(), QString("Add a folder to the list"));
    // The item sits exactly one item height below "Select All Drives" in the drives group.
    QCOMPARE(ui.addFolderItem->y(), ui.selectAllItem->y() + GroupBarGroup::kItemHeight);

    // `chosen` is still empty here, so the chooser acts as if cancelled and the list keeps only
    // the volume.
    QTest::mouseClick(ui.addFolderItem, Qt::LeftButton);  // cancelled
    QCOMPARE(Lines(*window), QStringList{"System (/)"});

    // A link is listed as the folder it leads to; the same folder again selects its line.
    const QString pictures = Line(tree.PathBytes("Pictures"), "Pictures");
    // The first pass goes through the link and adds Pictures. The second names Pictures with a
    // trailing slash, finds the existing line and only selects it, so the list never grows past
    // two lines.
    for (const std::string& path : {tree.PathBytes("shortcut"), tree.PathBytes("Pictures") + "/"}) {
      *chosen = path;
      QTest::mouseClick(ui.addFolderItem, Qt::LeftButton);
      QCOMPARE(Lines(*window), (QStringList{"System (/)", pictures}));
      QCOMPARE(SelectedLines(*window), QList<int>{1});
      QVERIFY(ui.startItem->isEnabled());
      ui.driveList->item(0)->setSelected(true);
      ui.driveList->item(1)->setSelected(false);
    }
    // The folder is kept once, under its resolved path with no trailing slash, however many times
    // it was chosen.
    QCOMPARE(memory->folders, std::vector<std::string>{tree.PathBytes("Pictures")});

    // Adding "/" selects the volume's line.
    *chosen = std::string(1, '/');  // "/" as a literal trips a false -Wrestrict
    // Uses the context-menu action instead of the item, to show that both lead to the same adding
    // logic.
    ui.addFolderAction->trigger();
    // "/" is already the volume's line, so no folder line is added and the volume's row becomes
    // the selection.
    QCOMPARE(Lines(*window).size(), 2);
    QCOMPARE(SelectedLines(*window), QList<int>{0});
  }

  // The list is narrow: a long line is cut short in its middle, within the list's width, and
  // each line's hint holds the whole path.
  void EachLineHintsItsWholePath() {
    FileTree tree;
    tree.Folder("a folder with a rather long name/and one below it");
    const std::string path = tree.PathBytes("a folder with a rather long name/and one below it");
    const auto window =
        MakeFolderWindow({MakeVolume("/", "System")}, std::make_shared<std::string>(path),
                         std::make_shared<Memory>());
    QVERIFY(window);
    // AddFolder asks the chooser, which answers with the long path given to MakeFolderWindow.
    window->AddFolder();
    QListWidget& list = *window->parts().driveList;
    // A volume line's hint is its mount point, just as a folder line's hint is its full path.
    QCOMPARE(list.item(0)->toolTip(), QString("/"));
    QCOMPARE(list.item(1)->toolTip(), QString::fromStdString(path));

    QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
    const QRect line = list.visualItemRect(list.item(1));
    QVERIFY(list.viewport()->rect().contains(line));
    // Together with the next check, this shows that the text is wider than its row yet fits
    // without a horizontal scroll bar, so the shortening must come from the middle elision.
    QVERIFY(list.fontMetrics().horizontalAdvance(list.item(1)->text()) > line.width());
    QVERIFY(!list.horizontalScrollBar()->isVisible());
  }

  // "Add Folder..." and "Save List..." open in the home folder, then where the user last was,
  // chosen or cancelled.
  void ChoosersStartAtHomeThenWhereTheUserWas() {
    FileTree tree;
    tree.Folder("picked");
    tree.Folder("looked");
    MainWindowSetup setup;
    setup.drives = [] { return std::vector<Volume>{}; };
    const auto memory = std::make_shared<Memory>();
    setup.recallFolders = [memory] { return memory->folders; };
    setup.keepFolders = [memory](const std::vector<std::string>& folders) {
      memory->folders = folders;
    };
    MainWindow window(std::move(setup));
    QStringList startedIn;
    // Arms a handler for the next file dialog. It records where the dialog opened, moves the
    // dialog to `goTo`, then accepts or cancels. Each handler serves exactly one dialog, so it is
    // re-armed before every call.
    const auto answer = [&](const QString& goTo, bool accept) {
      WhenModalAppears<QFileDialog>([&startedIn, goTo, accept](QFileDialog& dialog) {
        startedIn << dialog.directory().absolutePath();
        dialog.setDirectory(goTo);
        QDialog& asked = dialog;  // the file dialog's own accept() is not public
        if (accept) {
          asked.accept();
        } else {
          asked.reject();
        }
      });
    };
    // The first dialog opens in the home folder, is moved to "picked" and accepted, so "picked" is
    // added and kept.
    answer(tree.Root() + "/picked", true);
    window.AddFolder();
    QCOMPARE(memory->folders, std::vector<std::string>{tree.PathBytes("picked")});
    // The second dialog opens in "picked", is moved to "looked" and cancelled. The third dialog
    // opens in "looked", which shows that a cancelled dialog still moves the next starting folder.
    answer(tree.Root() + "/looked", false);
    window.AddFolder();
    answer(tree.Root(), false);
    window.AddFolder();
    QCOMPARE(startedIn,
             (QStringList{QDir::homePath(), tree.Root() + "/picked", tree.Root() + "/looked"}));

    // The start folder is passed by reference. ChooseListFile opens the dialog there and writes
    // back where the dialog was left, even when it returns false for a cancel.
    QString saveStart = QDir::homePath();
    startedIn.clear();
    answer(tree.Root() + "/looked", false);
    QVERIFY(!ChooseListFile(&window, saveStart));
    QCOMPARE(startedIn, QStringList{QDir::homePath()});
    QCOMPARE(saveStart, tree.Root() + "/looked");
  }

  // Several folders at once, one of them named in bytes that are not UTF-8: listed, selected,
  // scanned and removed.
  void DropOfSeveralFoldersIsScannedAndRemoved() {
    FileTree tree;
    // The odd name is built from raw bytes and made with mkdir, because FileTree's helpers take
    // QString paths and cannot name it.
    const std::string odd = tree.RootBytes() + "/caf\xe9";
    QVERIFY(::mkdir(odd.c_str(), 0755) == 0);
    tree.File("one/a.txt", "alpha");
    tree.File("two/a.txt", "alpha");
    {
      // The file inside the odd folder is written with stdio for the same reason: only a byte
      // string can reach that path.
      std::FILE* file = std::fopen((odd + "/a.txt").c_str(), "w");
      QVERIFY(file != nullptr);
      std::fputs("alpha", file);
      std::fclose(file);
    }
    const auto memory = std::make_shared<Memory>();
    const auto window = MakeFolderWindow({MakeVolume("/")}, {}, memory);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // The drop mixes three file URIs with a "# note" comment line and an https URI. Only the three
    // folders are expected to become lines, in the order they were dropped.
    DropUris(*ui.driveList, FileUri(tree.PathBytes("one")) + "\r\n" + FileUri(odd) +
                                "\r\n# note\r\n" + FileUri(tree.PathBytes("two")) +
                                "\r\nhttps://example.org/x\r\n");
    // A volume with an empty name shows only its mount point in parentheses, after a leading
    // space.
    QCOMPARE(Lines(*window), (QStringList{" (/)", Line(tree.PathBytes("one"), "one"),
                                          Line(odd, QString::fromUtf8("caf\xe9")),
                                          Line(tree.PathBytes("two"), "two")}));
    // Every dropped folder is selected, and nothing else is.
    QCOMPARE(SelectedLines(*window), (QList<int>{1, 2, 3}));
    QCOMPARE(memory->folders,
             (std::vector<std::string>{tree.PathBytes("one"), odd, tree.PathBytes("two")}));

    // All three a.txt files hold "alpha", so they form a single group with three locations, one
    // from each folder. The test expects the second location to be the odd folder's copy, which
    // matches the drop order.
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 1"));
    QCOMPARE(window->Engine().Groups()[0].LocationCount(), 3u);
    QCOMPARE(window->Engine().Groups()[0].FullPath(1), odd + "/a.txt");

    // The Delete key takes the selected folders and leaves a selected volume.
    ui.driveList->clearSelection();
    ui.driveList->item(0)->setSelected(true);
    ui.driveList->item(2)->setSelected(true);
    QTest::keyClick(ui.driveList, Qt::Key_Delete);
    QCOMPARE(Lines(*window), (QStringList{" (/)", Line(tree.PathBytes("one"), "one"),
                                          Line(tree.PathBytes("two"), "two")}));
    QCOMPARE(memory->folders,
             (std::vector<std::string>{tree.PathBytes("one"), tree.PathBytes("two")}));
    // The temporary folder cannot name the odd folder to remove it.
    ::unlink((odd + "/a.txt").c_str());
    ::rmdir(odd.c_str());
  }

  void RemoveFolderFromTheContextMenu() {
    FileTree tree;
    tree.Folder("keep");
    tree.Folder("drop");
    const auto memory = std::make_shared<Memory>();
    // Two folders are kept before the window is built, so it starts with the volume line followed
    // by "keep" and "drop".
    memory->folders = std::vector<std::string>{tree.PathBytes("keep"), tree.PathBytes("drop")};
    const auto window = MakeFolderWindow({MakeVolume("/")}, {}, memory);
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // The list's context menu is built from its own actions, so both actions must be attached in
    // this order: add first, then remove.
    QCOMPARE(ui.driveList->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(ui.driveList->actions(), (QList<QAction*>{ui.addFolderAction, ui.removeFolderAction}));
    QCOMPARE(ui.addFolderAction->text(), QString("Add Folder..."));
    QCOMPARE(ui.removeFolderAction->text(), QString("Remove Folder"));

    QVERIFY(!ui.removeFolderAction->isEnabled());  // nothing selected
    ui.driveList->item(0)->setSelected(true);
    // With only the volume selected, the action stays off. The Delete key that follows is ignored
    // as well, and all three lines remain.
    QVERIFY(!ui.removeFolderAction->isEnabled());  // volumes are not removable
    QTest::keyClick(ui.driveList, Qt::Key_Delete);
    QCOMPARE(Lines(*window).size(), 3);

    // This adds the "drop" line to a selection that still holds the volume. Removal takes only the
    // folder and leaves the volume in place.
    ui.driveList->item(2)->setSelected(true);
    QVERIFY(ui.removeFolderAction->isEnabled());
    ui.removeFolderAction->trigger();
    QCOMPARE(Lines(*window), (QStringList{" (/)", Line(tree.PathBytes("keep"), "keep")}));
    QCOMPARE(memory->folders, std::vector<std::string>{tree.PathBytes("keep")});
  }

  // Each row names a path under the temporary tree and the reason text expected in the warning.
  // "dangling" is a link to a path that is never created.
  void RefusalsNameThePathAndTheReason_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("a file") << "plain.txt"
                            << "Not a directory";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "No such file or directory";
    QTest::newRow("cannot be read") << "closed"
                                    << "Permission denied";
  }
  void RefusalsNameThePathAndTheReason() {
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    // Root can read a folder whatever its permission bits, so the unreadable case cannot be built
    // for root.
    if (relative == "closed" && ::geteuid() == 0) QSKIP("root reads every folder");
    FileTree tree;
    tree.File("plain.txt", "x");
    tree.Folder("closed");
    QVERIFY(::symlink(tree.PathBytes("gone").c_str(), tree.PathBytes("dangling").c_str()) == 0);
    // Takes every permission away from "closed", so the window fails to read it while adding.
    QFile::setPermissions(tree.Root() + "/closed", {});
    const auto memory = std::make_shared<Memory>();
    const auto window = MakeFolderWindow({MakeVolume("/")}, {}, memory);
    QVERIFY(window);
    const std::string path = tree.PathBytes(relative);
    const auto message = CaptureMessage();
    // The warning box is raised and answered inside this call, so `message` is already filled when
    // the call returns.
    window->AddFolders({path});
    // Permissions are restored before any check runs. A failing QCOMPARE returns at once, and this
    // order keeps the folder openable even then.
    QFile::setPermissions(tree.Root() + "/closed",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // CaptureMessage joins the title and text with ": ", so "Warning" must be the box's title and
    // the rest its text.
    QCOMPARE(*message, QString("Warning: \"%1\" cannot be added to the list: %2.")
                           .arg(QString::fromStdString(path), reason));
    QCOMPARE(Lines(*window), QStringList{" (/)"});
    QCOMPARE(memory->folders, std::vector<std::string>{});
  }

  // What main does with the command line: good folders added and selected, a bad one refused.
  void CommandLineFoldersAreSelectedAtStart() {
    FileTree tree;
    tree.Folder("a");
    tree.Folder("b");
    const auto memory = std::make_shared<Memory>();
    // "a" is kept from an earlier run, so it is already listed before the command-line folders
    // arrive.
    memory->folders = std::vector<std::string>{tree.PathBytes("a")};
    const auto window = MakeFolderWindow({MakeVolume("/")}, {}, memory);
    QVERIFY(window);
    const auto message = CaptureMessage();
    // "nothing" does not exist and raises one warning, while "b" and "a" are accepted. "a" is not
    // listed twice: it keeps its place and is selected.
    window->AddFolders({tree.PathBytes("b"), tree.PathBytes("nothing"), tree.PathBytes("a")});
    QVERIFY(message->contains(QString::fromStdString(tree.PathBytes("nothing"))));
    // The kept folder keeps its position, and the new folder "b" follows it.
    QCOMPARE(Lines(*window),
             (QStringList{" (/)", Line(tree.PathBytes("a"), "a"), Line(tree.PathBytes("b"), "b")}));
    QCOMPARE(SelectedLines(*window), (QList<int>{1, 2}));
    QVERIFY(window->parts().startItem->isEnabled());
  }

  // The settings: the home line on the first start only, the order kept, a vanished folder
  // left out, the option boxes unchecked whatever was kept.
  void FolderLinesAreKeptBetweenRuns() {
    // No Memory is given, so the window uses the settings store. init emptied that store, so this
    // counts as a first start and the home folder gets a line.
    const QString home = QDir::homePath();
    const auto first = MakeFolderWindow({MakeVolume("/")});
    QVERIFY(first);
    // The home path is turned into bytes with QFile::encodeName, which is how the expected line's
    // path is spelled here.
    QCOMPARE(Lines(*first), (QStringList{" (/)", Line(QFile::encodeName(home).toStdString(),
                                                      QFileInfo(home).fileName())}));
    QCOMPARE(SelectedLines(*first), QList<int>{});
    first->parts().driveList->item(1)->setSelected(true);
    // Removing the home line is kept, so later starts show no home line at all.
    first->RemoveSelectedFolders();
    QCOMPARE(Lines(*first).size(), 1);

    FileTree tree;
    tree.Folder("z");
    tree.Folder("a");
    tree.Folder("gone");
    const auto second = MakeFolderWindow({MakeVolume("/")});
    QVERIFY(second);
    QCOMPARE(Lines(*second), QStringList{" (/)"});  // no second home line
    // The folders are kept in the order they were added, not sorted: "z" comes before "a".
    second->AddFolders({tree.PathBytes("z"), tree.PathBytes("a"), tree.PathBytes("gone")});
    // An option box checked in one run must not come back checked in the next.
    second->parts().skipHiddenBox->setChecked(true);
    // "gone" is deleted after being kept, so the third start must leave it out.
    QDir(tree.Root()).rmdir("gone");

    const auto third = MakeFolderWindow({MakeVolume("/")});
    QVERIFY(third);
    QCOMPARE(Lines(*third),
             (QStringList{" (/)", Line(tree.PathBytes("z"), "z"), Line(tree.PathBytes("a"), "a")}));
    QCOMPARE(SelectedLines(*third), QList<int>{});
    QVERIFY(!third->parts().skipHiddenBox->isChecked());
  }

  // A folder below a selected volume, both selected: every file counts once.
  void AFolderInsideASelectedVolumeCountsItsFilesOnce() {
    FileTree tree;
    tree.File("top.txt", "t");
    tree.File("Pictures/a.jpg", "same");
    tree.File("Pictures/old/a.jpg", "same");
    // The tree is itself the volume, and Pictures lies inside it, so the same files can be reached
    // through both lines.
    const auto window =
        MakeFolderWindow({MakeVolume(tree.RootBytes())}, {}, std::make_shared<Memory>());
    QVERIFY(window);
    window->AddFolders({tree.PathBytes("Pictures")});
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    // Three files exist, top.txt and two copies of a.jpg, and each is counted once even though
    // Pictures is walked both as a folder and as part of the volume.
    QCOMPARE(window->parts().filesScannedItem->Caption(), QString("Files Scanned: 3"));
    QCOMPARE(window->parts().filesFoundItem->Caption(), QString("Files Found: 1"));
    // The two a.jpg files hold the same bytes, so they form one group with two locations, not
    // four.
    QCOMPARE(window->Engine().Groups()[0].LocationCount(), 2u);
  }

  void NoFolderChangesWhileScanning() {
    FileTree tree;
    // The run winds up only in the event loop, so the checks below see it in progress.
    tree.File("many/f.txt", "x");
    tree.Folder("late");
    const auto chosen = std::make_shared<std::string>(tree.PathBytes("late"));
    // No volumes are given, so the only line is the folder added below and Lines always has a size
    // of 1.
    const auto window = MakeFolderWindow({}, chosen, std::make_shared<Memory>());
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->AddFolders({tree.PathBytes("many")});
    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    window->StartScanning();
    QVERIFY(!ui.addFolderItem->isEnabled());
    QVERIFY(!ui.addFolderAction->isEnabled());
    QVERIFY(!ui.removeFolderAction->isEnabled());
    // AddFolder would add "late" through the chooser, and RemoveSelectedFolders would remove
    // "many", which is still selected. Both must be ignored during the run, so the count stays 1.
    window->AddFolder();
    window->RemoveSelectedFolders();
    QCOMPARE(Lines(*window).size(), 1);
    // Waits up to 20 seconds for the run to end. After it ends, removal is possible again because
    // "many" is still selected.
    QVERIFY(ended.wait(20000));
    QVERIFY(ui.addFolderItem->isEnabled());
    QVERIFY(ui.removeFolderAction->isEnabled());
  }
};

// The settings and the home folder live in a temporary folder of the test's own.
int main(int argc, char** argv) {
  // The temporary folder lives until main returns, so it outlasts every test function that writes
  // settings or reads the home folder.
  QTemporaryDir place;
  // HOME and XDG_CONFIG_HOME are set before QApplication is created, so QDir::homePath and the
  // settings store both point inside the temporary folder.
  qputenv("HOME", QFile::encodeName(place.filePath(QStringLiteral("ann"))));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(place.filePath(QStringLiteral("config"))));
  // The home folder is created so that the first start's home line names a folder that really
  // exists.
  QDir().mkpath(place.filePath(QStringLiteral("ann")));
  QApplication application(argc, argv);
  FolderRootsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "folder_roots_test.moc"
