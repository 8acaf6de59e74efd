// The result lists' context menus, each entry picked in the real menu after a real scan.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QUrl>
#include <QtTest>
#include <array>
#include <ctime>
#include <optional>

#include "engine/export/group_export.h"
#include "tests/ui/window_test_support.h"
#include "ui/content/file_content_window.h"
#include "ui/files/group_list_model.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Drives a real main window through the result lists' context menus, keys and list saving, after
// scanning a temporary tree built by one of the helpers below. ScanTree wires the window's desktop
// hooks to a shared Desktop record, so a test can set what opening a folder or choosing a list
// file answers and can read back what was asked. Menus are opened by synthetic right clicks or
// context-menu events and entries are clicked with Pick. Modal boxes and content windows block
// until closed, so each handler (AnswerNextBox, WhenModalAppears) is registered before the click
// that raises it.
int RowOf(const QTableView& groups, const QString& name) {
  // indexOf gives -1 when no row has that name, so callers that need the row check it or rely on
  // the later click failing.
  return static_cast<int>(ColumnTexts(groups, 0).indexOf(name));
}

QPoint RowPlace(QTableView& list, int row) {
  // Scrolling first keeps the row inside the viewport, so that visualRect gives a point a click
  // can actually hit.
  list.scrollTo(list.model()->index(row, 0));
  return list.visualRect(list.model()->index(row, 0)).center();
}

// Modifiers such as Control add the row to the selection instead of replacing it.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, RowPlace(list, row));
}

// A right click at `place` in the list, as the desktop delivers it: the press, then the request
// for the context menu.
void RightClickAt(QTableView& list, QPoint place) {
  // The press and release let the view move its selection and current row as a real right click
  // would; the menu itself is then asked for with its own event, delivered synchronously.
  QTest::mousePress(list.viewport(), Qt::RightButton, {}, place);
  QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, place);
  QContextMenuEvent request(QContextMenuEvent::Mouse, place, list.viewport()->mapToGlobal(place));
  QApplication::sendEvent(list.viewport(), &request);
}

void RightClickRow(QTableView& list, int row) { RightClickAt(list, RowPlace(list, row)); }

// Clicks an entry of the menu that is open; false when the menu is not open or the entry is
// disabled.
bool Pick(QMenu& menu, QAction* entry) {
  // Returning false instead of clicking lets a surrounding QVERIFY fail when the menu never opened
  // or the entry was disabled.
  if (!menu.isVisible() || !entry->isEnabled()) return false;
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
  return true;
}

QStringList EntryTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* entry : menu.actions()) texts << entry->text();
  return texts;
}

// What a message box showed; the box is closed with `button`.
struct Shown {
  // Filled in by the handler while the box is still open, and read by the test after the box has
  // closed.
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// `then` runs while the box is still open, before its button is clicked, so a handler for a box
// that follows this one can be registered in time. The result is shared with the handler, so the
// caller can read it after the handler has run, and ignoring it is harmless.
std::shared_ptr<Shown> AnswerNextBox(QMessageBox::StandardButton button,
                                     std::function<void()> then = {}) {
  auto seen = std::make_shared<Shown>();
  WhenModalAppears<QMessageBox>([seen, button, then = std::move(then)](QMessageBox& box) {
    *seen = {box.windowTitle(), box.text(), box.icon()};
    if (then) then();
    QTest::mouseClick(box.button(button), Qt::LeftButton);
  });
  return seen;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as an empty array, which then compares unequal to any
  // expected content.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three groups: three.txt in a, b and c, two.txt in a and b, last.dat in b and c.
void BuildTree(const FileTree& tree) {
  // Each copy within a group has the same bytes, so the scan pairs them by content as well as by
  // name.
  for (const char* folder : {"a", "b", "c"}) tree.File(QString("%1/three.txt").arg(folder), "3333");
  for (const char* folder : {"a", "b"}) tree.File(QString("%1/two.txt").arg(folder), "22");
  for (const char* folder : {"b", "c"}) tree.File(QString("%1/last.dat").arg(folder), "last");
}

// Lists every copy made by BuildTree, in the order that BuildTreeWithTimes stamps them.
const char* const kCopies[] = {"a/three.txt", "b/three.txt", "c/three.txt", "a/two.txt",
                               "b/two.txt",   "b/last.dat",  "c/last.dat"};

// The three groups, each copy modified at a time of its own, to the nanosecond.
void BuildTreeWithTimes(const FileTree& tree) {
  BuildTree(tree);
  // Each step adds one day, one hour, one minute and one second, so every field of the formatted
  // time differs between copies. Nanoseconds start at 123456789 and grow by 111111 each, reaching
  // 124123455 for the seventh copy, which stays below one second.
  std::time_t second = 1'600'000'000;
  long nanosecond = 123'456'789;
  for (const char* copy : kCopies) {
    // utimensat takes access time first and modification time second; flag 0 follows symbolic
    // links.
    const timespec times[2] = {{second, 0}, {second, nanosecond}};  // accessed, modified
    QCOMPARE(::utimensat(AT_FDCWD, tree.PathBytes(copy).c_str(), times, 0), 0);
    second += 86'400 + 3'600 + 61;
    nanosecond += 111'111;
  }
}

// Each copy's full path, and when the system says it was modified, in UTC to the nanosecond.
QMap<QString, QString> ModifiedTimes(const FileTree& tree) {
  QMap<QString, QString> times;
  for (const char* copy : kCopies) {
    struct stat facts {};
    // A failed stat returns an empty map, which cannot equal the times read back from a saved
    // list.
    if (::stat(tree.PathBytes(copy).c_str(), &facts) != 0) return {};
    std::tm utc{};
    ::gmtime_r(&facts.st_mtim.tv_sec, &utc);
    std::array<char, 32> wholeSeconds{};
    std::strftime(wholeSeconds.data(), wholeSeconds.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    // Keys are full paths, matching the path field of a saved list. The nanoseconds are padded to
    // nine digits, so 5 ns gives ".000000005Z" and 123456789 ns gives ".123456789Z".
    times.insert(tree.Root() + '/' + copy,
                 wholeSeconds.data() + QString::asprintf(".%09ldZ", facts.st_mtim.tv_nsec));
  }
  return times;
}

// The three groups, and a fourth three.txt in a folder whose name is Latin-1, not UTF-8.
void BuildTreeWithOddFolder(const FileTree& tree) {
  BuildTree(tree);
  tree.Folder("d");
  // Raw bytes and POSIX calls are used because a QString path could not spell this folder name.
  const std::string odd = tree.PathBytes("d") + "/caf\xe9";
  QVERIFY(::mkdir(odd.c_str(), 0700) == 0);
  // O_EXCL makes the call fail if the file already exists, so the test never reuses a stale file.
  const int file = ::open((odd + "/three.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  QVERIFY(file >= 0);
  QCOMPARE(::write(file, "3333", 4), ssize_t{4});
  ::close(file);
}

// The temporary folder's own clean-up cannot spell a name that is not UTF-8.
void RemoveOddFolder(const FileTree& tree) {
  const std::string oddFolder = tree.PathBytes("d") + "/caf\xe9";
  // The file goes first, because rmdir only removes an empty folder.
  QCOMPARE(::unlink((oddFolder + "/three.txt").c_str()), 0);
  QCOMPARE(::rmdir(oddFolder.c_str()), 0);
}

// What the window handed to the desktop, and what the desktop is to answer.
struct Desktop {
  // Every URL the window hands to the file manager, in order.
  QList<QUrl> openedFolders;
  bool folderOpens = true;
  // What the list-file dialog answers; an empty optional stands for a user who cancelled.
  std::optional<ListFile> listFile;
};

struct ScannedWindow {
  // Members are destroyed in reverse order, so the window goes first and the tree's files are
  // removed only after nothing points at them.
  FileTree tree;
  std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
  std::unique_ptr<MainWindow> window;
};

// Returns nullptr when the window is never exposed or the scan does not finish, and callers check
// this with QVERIFY before they use it.
std::unique_ptr<ScannedWindow> ScanTree(void (*build)(const FileTree&) = BuildTree) {
  auto scanned = std::make_unique<ScannedWindow>();
  build(scanned->tree);
  MainWindowSetup setup;
  const std::vector<Volume> volumes = {MakeVolume(scanned->tree.RootBytes())};
  setup.drives = [volumes] { return volumes; };
  // No remembered folders are offered, and folders to keep are dropped.
  setup.recallFolders = [] { return std::vector<std::string>{}; };
  setup.keepFolders = [](const std::vector<std::string>&) {};
  // The window's hooks capture the shared Desktop, so a test can change its answers after the
  // window has been built.
  setup.openFolder = [desktop = scanned->desktop](const QUrl& folder) {
    desktop->openedFolders << folder;
    return desktop->folderOpens;
  };
  setup.chooseListFile = [desktop = scanned->desktop](QWidget*) { return desktop->listFile; };
  scanned->window = std::make_unique<MainWindow>(std::move(setup));
  scanned->window->show();
  if (!QTest::qWaitForWindowExposed(scanned->window.get())) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// The exact question expected both from the menu entry and from the Delete key.
const QString kTrashQuestion =
    "Are you sure you want to move the selected files to the trash?\n"
    "Some applications might not work any longer when you move the selected files to the trash.";

}  // namespace

class ListMenusTest : public QObject {
  Q_OBJECT

 private slots:
  void LocationMenuOffersItsEntriesForTheClickedRow() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    // The entries exist before any click; only whether they are enabled depends on where the menu
    // is opened.
    const auto& ui = AllParts(*scanned->window);
    QCOMPARE(EntryTexts(*ui.locationMenu),
             (QStringList{"Show Content", "Open Containing Folder", "Copy Path", "Move to Trash"}));
    QCOMPARE(EntryTexts(*ui.groupMenu), QStringList{"Save List..."});

    // three.txt has three copies, so the location list gets three rows.
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    RightClickRow(*ui.locationList, 1);
    QVERIFY(ui.locationMenu->isVisible());
    QCOMPARE(ColumnTexts(*ui.locationList, 0).size(), 3);
    // The right click selects only the row it hits.
    QCOMPARE(ui.locationList->selectionModel()->selectedRows().size(), 1);
    for (QAction* entry : ui.locationMenu->actions()) QVERIFY(entry->isEnabled());
    ui.locationMenu->close();

    // Below the last row: nothing to show or open, and nothing selected.
    ui.locationList->clearSelection();
    // With three rows there is room below the last one, so this point hits no row and the
    // selection stays empty.
    RightClickAt(*ui.locationList, QPoint(5, ui.locationList->viewport()->height() - 3));
    QVERIFY(ui.locationMenu->isVisible());
    for (QAction* entry : ui.locationMenu->actions()) QVERIFY(!entry->isEnabled());
    ui.locationMenu->close();
  }

  void ShowContentOpensTheClickedCopy() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    QString caption;
    // The content window is modal, so its handler must be in place before the entry is picked.
    const auto shown = WhenModalAppears<FileContentWindow>([&caption](FileContentWindow& window) {
      caption = window.windowTitle();
      window.close();
    });
    RightClickRow(*ui.locationList, 2);
    QVERIFY(Pick(*ui.locationMenu, ui.showCopyContentAction));
    QVERIFY(*shown);
    QCOMPARE(caption, "File " + folders[2] + "/three.txt");
  }

  void OpenContainingFolderHandsTheFolderToTheFileManager() {
    const auto scanned = ScanTree(BuildTreeWithOddFolder);
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    const int plain = static_cast<int>(folders.indexOf(scanned->tree.Root() + "/b"));
    // The odd folder's copy is expected to sort last among the four copies of three.txt.
    const int odd = static_cast<int>(folders.size()) - 1;
    QVERIFY(plain >= 0);

    RightClickRow(*ui.locationList, plain);
    QVERIFY(Pick(*ui.locationMenu, ui.openFolderAction));
    RightClickRow(*ui.locationList, odd);
    QVERIFY(Pick(*ui.locationMenu, ui.openFolderAction));

    const QList<QUrl>& opened = scanned->desktop->openedFolders;
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0], QUrl::fromLocalFile(scanned->tree.Root() + "/b"));
    // The URL carries the folder's own bytes.
    QCOMPARE(opened[1].scheme(), QString("file"));
    // The fully encoded path is percent-decoded back to bytes, which must equal the folder's raw
    // bytes and not a UTF-8 re-spelling of them.
    QCOMPARE(QByteArray::fromPercentEncoding(opened[1].path(QUrl::FullyEncoded).toLatin1()),
             QByteArray::fromStdString(scanned->tree.PathBytes("d") + "/caf\xe9"));

    // A file manager that does not start is reported.
    scanned->desktop->folderOpens = false;
    const auto report = AnswerNextBox(QMessageBox::Ok);
    RightClickRow(*ui.locationList, plain);
    QVERIFY(Pick(*ui.locationMenu, ui.openFolderAction));
    QCOMPARE(report->icon, QMessageBox::Critical);
    // It says why, and how to set a file manager up.
    QVERIFY2(report->text.startsWith("The folder \"" + scanned->tree.Root() +
                                     "/b\" could not be opened: no file manager is set to open "
                                     "folders"),
             qPrintable(report->text));
    // The hint names a concrete command for making a file manager the handler for folders.
    QVERIFY(report->text.contains("xdg-mime default org.gnome.Nautilus.desktop inode/directory"));

    RemoveOddFolder(scanned->tree);
  }

  // As text, and as file URLs that carry the paths' own bytes.
  void CopyPathPutsTheSelectedPathsOnTheClipboard() {
    const auto scanned = ScanTree(BuildTreeWithOddFolder);
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    const int plain = static_cast<int>(folders.indexOf(scanned->tree.Root() + "/a"));
    const int odd = static_cast<int>(folders.size()) - 1;
    // Both copies must exist and plain must come before odd, because the clipboard keeps selection
    // order.
    QVERIFY(plain >= 0 && plain < odd);
    QGuiApplication::clipboard()->clear();

    ClickRow(*ui.locationList, plain);
    // Control adds the odd copy, and the right click on an already selected row keeps both rows
    // selected.
    ClickRow(*ui.locationList, odd, Qt::ControlModifier);
    RightClickRow(*ui.locationList, odd);
    QVERIFY(Pick(*ui.locationMenu, ui.copyPathAction));

    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    // As plain text, the paths are joined by a newline with none after the last one.
    QCOMPARE(copied->text(), folders[plain] + "/three.txt\n" + folders[odd] + "/three.txt");
    const QByteArray root = QByteArray::fromStdString(scanned->tree.RootBytes());
    // The URI list ends every line with CRLF, and the odd byte stays percent-encoded rather than
    // being turned into UTF-8.
    QCOMPARE(copied->data("text/uri-list"),
             "file://" + root + "/a/three.txt\r\nfile://" + root + "/d/caf%E9/three.txt\r\n");
    QCOMPARE(copied->urls().front(), QUrl::fromLocalFile(folders[plain] + "/three.txt"));
    RemoveOddFolder(scanned->tree);
  }

  // The Menu key opens the menu on the current row, and its entries act on that row.
  void MenuKeyOpensTheMenuOfTheCurrentRow() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    ClickRow(*ui.locationList, 2);
    ui.locationList->setFocus();

    // The menu is asked for with keyboard as its reason, as the Menu key does; the list must
    // choose the current row and not the row at the given point.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(3, 3), QPoint(3, 3));
    QApplication::sendEvent(ui.locationList, &key);
    QVERIFY(ui.locationMenu->isVisible());
    QVERIFY(ui.showCopyContentAction->isEnabled());
    QString caption;
    WhenModalAppears<FileContentWindow>([&caption](FileContentWindow& window) {
      caption = window.windowTitle();
      window.close();
    });
    QVERIFY(Pick(*ui.locationMenu, ui.showCopyContentAction));
    QCOMPARE(caption, "File " + folders[2] + "/three.txt");

    // The same event sent to the group list opens that list's own menu.
    QApplication::sendEvent(ui.groupList, &key);
    QVERIFY(ui.groupMenu->isVisible());
    ui.groupMenu->close();
  }

  void MoveToTrashAsksThenTrashesAndTheListsFollow() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    // Redirects the data home to the temporary folder, so the trash written to below lives inside
    // it.
    const DataHome dataHome(data.path());
    const auto& ui = AllParts(*scanned->window);
    const int three = RowOf(*ui.groupList, "three.txt");
    ClickRow(*ui.groupList, three);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    // The Yes handler is registered before the pick, since the question box blocks until it is
    // answered.
    const auto question = AnswerNextBox(QMessageBox::Yes);
    RightClickRow(*ui.locationList, 1);
    QVERIFY(Pick(*ui.locationMenu, ui.moveToTrashAction));

    QCOMPARE(question->caption, QString("Confirm"));
    QCOMPARE(question->text, kTrashQuestion);
    QCOMPARE(question->icon, QMessageBox::Question);
    const QString trashed = folders[1] + "/three.txt";
    QVERIFY(!QFile::exists(trashed));
    // The trash keeps the file under files/ and writes a .trashinfo record under info/ whose Path
    // line holds the original path in the file system's encoding.
    QCOMPARE(ReadAll(data.filePath("Trash/files/three.txt")), QByteArray("3333"));
    const QByteArray info = ReadAll(data.filePath("Trash/info/three.txt.trashinfo"));
    QVERIFY2(info.contains("\nPath=" + QFile::encodeName(trashed) + "\n"), info.constData());
    QCOMPARE(ColumnTexts(*ui.locationList, 0), (QStringList{folders[0], folders[2]}));
    // The group stays, now with two copies, after losing one of its three.
    QCOMPARE(ui.groupList->model()->index(three, GroupListModel::kCount).data().toInt(), 2);

    // One of two: the group leaves the list, the other copy stays on disk.
    QStringList names = ColumnTexts(*ui.groupList, 0);
    const int two = static_cast<int>(names.indexOf("two.txt"));
    ClickRow(*ui.groupList, two);
    const QStringList twoFolders = ColumnTexts(*ui.locationList, 0);
    // The returned record is not needed here; the handler keeps its own reference to it.
    AnswerNextBox(QMessageBox::Yes);
    RightClickRow(*ui.locationList, 0);
    QVERIFY(Pick(*ui.locationMenu, ui.moveToTrashAction));
    QVERIFY(!QFile::exists(twoFolders[0] + "/two.txt"));
    // Trashing one of two copies leaves a single copy, which is no longer a duplicate, so the
    // group leaves the list while that copy stays on disk.
    QVERIFY(QFile::exists(twoFolders[1] + "/two.txt"));
    QVERIFY(QFile::exists(data.filePath("Trash/files/two.txt")));
    names.removeAt(two);
    QCOMPARE(ColumnTexts(*ui.groupList, 0), names);
    // The removed group was the selected one, so no copies are listed any more.
    QCOMPARE(ui.locationList->model()->rowCount(), 0);
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 2"));
  }

  // The copy list from the keyboard, as in a file manager: Return and a double click show a
  // copy's content, Delete asks to move the selected copy to the trash, Shift+Delete to delete
  // it, and Tab leaves the list rather than moving from cell to cell.
  void KeysActOnTheSelectedCopies() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    const DataHome dataHome(data.path());
    // Key clicks reach the list only while the window is active.
    scanned->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scanned->window.get()));
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    ClickRow(*ui.locationList, 1);
    ui.locationList->setFocus();

    QStringList captions;
    const auto closeContent = [&captions](FileContentWindow& window) {
      captions << window.windowTitle();
      window.close();
    };
    const auto byReturn = WhenModalAppears<FileContentWindow>(closeContent);
    QTest::keyClick(ui.locationList, Qt::Key_Return);
    QVERIFY(*byReturn);
    // A double click as the desktop delivers it: a press, then the double click on the same row.
    const QPoint third = RowPlace(*ui.locationList, 2);
    // The press makes row 2 current before the double click arrives, as a real double click would.
    QTest::mousePress(ui.locationList->viewport(), Qt::LeftButton, {}, third);
    const auto byDoubleClick = WhenModalAppears<FileContentWindow>(closeContent);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, third,
                            ui.locationList->viewport()->mapToGlobal(third), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ui.locationList->viewport(), &doubleClick);
    QTest::mouseRelease(ui.locationList->viewport(), Qt::LeftButton, {}, third);
    QVERIFY(*byDoubleClick);
    QCOMPARE(captions, (QStringList{"File " + folders[1] + "/three.txt",
                                    "File " + folders[2] + "/three.txt"}));

    // Row 1 is clicked again because the double click made row 2 current.
    ClickRow(*ui.locationList, 1);
    const auto trashQuestion = AnswerNextBox(QMessageBox::Yes);
    QTest::keyClick(ui.locationList, Qt::Key_Delete);
    QCOMPARE(trashQuestion->text, kTrashQuestion);
    QVERIFY(!QFile::exists(folders[1] + "/three.txt"));
    QCOMPARE(ReadAll(data.filePath("Trash/files/three.txt")), QByteArray("3333"));

    ClickRow(*ui.locationList, 0);
    // Answering No to the delete question must leave the copy on disk.
    const auto deleteQuestion = AnswerNextBox(QMessageBox::No);
    QTest::keyClick(ui.locationList, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY2(deleteQuestion->text.startsWith("Are you sure you want to delete the selected files?"),
             qPrintable(deleteQuestion->text));
    QVERIFY(QFile::exists(folders[0] + "/three.txt"));

    ui.locationList->setFocus();
    const QModelIndex current = ui.locationList->currentIndex();
    // Tab must move focus out of the list and leave its current cell unchanged.
    QTest::keyClick(ui.locationList, Qt::Key_Tab);
    QVERIFY(!ui.locationList->hasFocus());
    QCOMPARE(ui.locationList->currentIndex(), current);
  }

  void MoveToTrashAnsweredNoChangesNothing() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    const DataHome dataHome(data.path());
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    // The box is answered No, so the trash question is declined and nothing may move.
    AnswerNextBox(QMessageBox::No);
    RightClickRow(*ui.locationList, 1);
    QVERIFY(Pick(*ui.locationMenu, ui.moveToTrashAction));
    for (const QString& folder : folders) QVERIFY(QFile::exists(folder + "/three.txt"));
    QCOMPARE(ColumnTexts(*ui.locationList, 0), folders);
    // Declining also leaves no trash entry behind.
    QVERIFY(!QFile::exists(data.filePath("Trash/files/three.txt")));
  }

  void MoveToTrashOfEveryCopyIsRefused() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    const DataHome dataHome(data.path());
    const auto& ui = AllParts(*scanned->window);
    const int two = RowOf(*ui.groupList, "two.txt");
    ClickRow(*ui.groupList, two);
    // Both copies of two.txt end up selected.
    ClickRow(*ui.locationList, 0);
    ClickRow(*ui.locationList, 1, Qt::ControlModifier);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    // Only one box is expected: the warning comes instead of the trash question.
    const auto warning = AnswerNextBox(QMessageBox::Ok);
    RightClickRow(*ui.locationList, 1);
    QVERIFY(Pick(*ui.locationMenu, ui.moveToTrashAction));
    QCOMPARE(warning->icon, QMessageBox::Warning);
    QCOMPARE(warning->text,
             QString("Every copy of this file is selected. Leave at least one copy unselected."));
    for (const QString& folder : folders) QVERIFY(QFile::exists(folder + "/two.txt"));
    QVERIFY(!QFile::exists(data.filePath("Trash/files/two.txt")));
    // The count column still shows both copies.
    QCOMPARE(ui.groupList->model()->index(two, GroupListModel::kCount).data().toInt(), 2);
  }

  // A copy with no trash to go to stays on disk and in the list; the others still go.
  void ACopyWithNoTrashIsReportedAndStays() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    // The data home is a plain file, so no trash folder can be made under it, and the system
    // reports that it is not a directory.
    QFile plain(data.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const DataHome dataHome(data.filePath("plain"));
    const auto& ui = AllParts(*scanned->window);
    const int three = RowOf(*ui.groupList, "three.txt");
    ClickRow(*ui.groupList, three);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    ClickRow(*ui.locationList, 2);

    std::shared_ptr<Shown> report;
    // The report handler is registered from inside the question's handler, while the question is
    // still open, so it is ready when the report box follows the Yes click.
    AnswerNextBox(QMessageBox::Yes, [&report] { report = AnswerNextBox(QMessageBox::Ok); });
    RightClickRow(*ui.locationList, 2);
    QVERIFY(Pick(*ui.locationMenu, ui.moveToTrashAction));
    QVERIFY(report);
    QCOMPARE(report->icon, QMessageBox::Warning);
    QCOMPARE(report->text, "This copy could not be moved to the trash and stays in the list:\n\n" +
                               folders[2] +
                               "/three.txt: no trash on its file system (Not a directory)");
    QVERIFY(QFile::exists(folders[2] + "/three.txt"));
    // The copy that failed to move stays listed, so the list keeps all three rows.
    QCOMPARE(ColumnTexts(*ui.locationList, 0), folders);
  }

  // The command bar's item and the group list's menu entry save the same list; each copy's row
  // or object ends with its own modification time.
  void SaveListWritesEveryGroup_data() {
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("fromCommandBar");
    // Each row gives the format and whether the command bar's item or the group list's menu entry
    // is used.
    QTest::newRow("CSV, command bar") << false << true;
    QTest::newRow("JSON, command bar") << true << true;
    QTest::newRow("CSV, group list menu") << false << false;
  }
  void SaveListWritesEveryGroup() {
    QFETCH(bool, json);
    QFETCH(bool, fromCommandBar);
    const GroupFormat format = json ? GroupFormat::Json : GroupFormat::Csv;
    const auto scanned = ScanTree(BuildTreeWithTimes);
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    const QTemporaryDir place;
    const QString path = place.filePath("groups.list");
    // The old file is longer than the new list, so any bytes left over from it would make the
    // saved bytes differ from the expected ones.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(
        "an older list, longer than the new one will be........................."
        "...................................................................."
        "...................................................................."
        "....................................................................");
    old.close();
    scanned->desktop->listFile = ListFile{path, format};

    if (fromCommandBar) {
      QVERIFY(ui.saveListItem->isEnabled());
      QTest::mouseClick(ui.saveListItem, Qt::LeftButton);
    } else {
      RightClickRow(*ui.groupList, 0);
      QVERIFY(Pick(*ui.groupMenu, ui.saveListAction));
    }

    const QByteArray saved = ReadAll(path);
    std::string expected;
    // The expected bytes come from the same export function, fed the engine's current groups.
    WriteGroups(scanned->window->Engine().Groups(), format,
                [&expected](std::string_view text) { expected += text; });
    QCOMPARE(saved, QByteArray::fromStdString(expected));
    // Hidden files are listed too, so no temporary or leftover file may remain next to the list.
    QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"groups.list"});

    // Read back: the groups and copies the list shows, and when each copy was modified.
    QStringList names;
    QMap<QString, QString> modified;
    if (format == GroupFormat::Json) {
      const QJsonArray groups = QJsonDocument::fromJson(saved).object()["groups"].toArray();
      for (const QJsonValue group : groups) {
        names << group["name"].toString();
        // QJsonObject reports its keys sorted, so this checks that exactly these fields are
        // present.
        QCOMPARE(group.toObject().keys(), (QStringList{"copies", "created", "name", "size"}));
        for (const QJsonValue copy : group["copies"].toArray()) {
          QCOMPARE(copy.toObject().keys(), (QStringList{"modified", "path"}));
          modified.insert(copy["path"].toString(), copy["modified"].toString());
        }
      }
    } else {
      // CSV rows end with CRLF; the first row is the header.
      QStringList lines = QString::fromUtf8(saved).split("\r\n", Qt::SkipEmptyParts);
      QCOMPARE(lines.takeFirst(), QString("group,name,size,path,created,encoding,modified"));
      for (const QString& line : lines) {
        // Splitting on commas relies on the tree's paths containing none.
        const QStringList fields = line.split(',');
        QCOMPARE(fields.size(), 7);
        // Copies of one group share a name, so each name is added only once, in the order it first
        // appears.
        if (!names.contains(fields[1])) names << fields[1];
        modified.insert(fields[3], fields[6]);
      }
    }
    QCOMPARE(names, ColumnTexts(*ui.groupList, 0));
    // Every copy's modification time must round-trip to the nanosecond through the saved list.
    QCOMPARE(modified, ModifiedTimes(scanned->tree));
  }

  // With no groups there is nothing to save: the item and the entry wait for a scan that finds
  // some.
  void SaveListWaitsForGroups() {
    FileTree tree;
    tree.File("alone.txt", "only one");
    auto desktop = std::make_shared<Desktop>();
    MainWindowSetup setup;
    // The hook records that the dialog was asked for, then answers as a cancelled dialog.
    setup.chooseListFile = [desktop](QWidget*) {
      desktop->listFile = ListFile{};  // marks that the dialog was asked for
      return std::optional<ListFile>();
    };
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())}, std::move(setup));
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // The command bar's item, then the menu's entry.
    const auto offered = [&ui] {
      return QList<bool>{ui.saveListItem->isEnabled(), ui.saveListAction->isEnabled()};
    };
    const QList<bool> no{false, false};
    const QList<bool> yes{true, true};
    QCOMPARE(offered(), no);
    // While disabled, the item must not reach the dialog.
    QTest::mouseClick(ui.saveListItem, Qt::LeftButton);
    QVERIFY(!desktop->listFile);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    // A single file forms no group, so saving stays unavailable after the scan.
    QCOMPARE(offered(), no);

    // A second copy with the same name and content makes a group on the next scan.
    tree.File("again/alone.txt", "only one");
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(offered(), yes);
    QTest::mouseClick(ui.saveListItem, Qt::LeftButton);
    QVERIFY(desktop->listFile);
  }

  void ASaveThatFailsIsReportedWithTheSystemsReason() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    const QTemporaryDir place;
    // The folder "missing" is never created, so opening the file fails with the system's reason.
    const QString path = place.filePath("missing/groups.csv");
    scanned->desktop->listFile = ListFile{path, GroupFormat::Csv};

    const auto report = AnswerNextBox(QMessageBox::Ok);
    RightClickRow(*ui.groupList, 0);
    QVERIFY(Pick(*ui.groupMenu, ui.saveListAction));
    QCOMPARE(report->icon, QMessageBox::Critical);
    QCOMPARE(report->text,
             "The list could not be saved to \"" + path + "\": No such file or directory.");
    // The failed save must not leave a file behind.
    QVERIFY(!QFile::exists(path));

    // A user who cancels the dialog is not told anything.
    scanned->desktop->listFile.reset();
    RightClickRow(*ui.groupList, 0);
    QVERIFY(Pick(*ui.groupMenu, ui.saveListAction));
    // No modal box may be open after the cancel.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
};

// Builds the application object and runs each private slot above as a test.
QTEST_MAIN(ListMenusTest)
#include "list_menus_test.moc"
