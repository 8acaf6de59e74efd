// Both result views after one real scan: the switch between them, and each command of each view
// run once through the real widgets; the commands a view has no use for stay off in it.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <optional>

#include "tests/ui/window_test_support.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/content/file_content_window.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Scrolling comes first so the row's visual rect lies inside the viewport; a row out of view would
// give a rect the click cannot hit.
void ClickRow(QTableView& list, int row) {
  list.scrollTo(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(row, 0)).center());
}

// A right click on a row, then the click on a menu entry; false when the entry is disabled.
bool PickOnRow(QTableView& list, int row, QMenu& menu, QAction* entry) {
  // The context-menu event is sent straight to the viewport, so the view handles the right click
  // before the next line runs. That line then checks that the menu is showing and the entry can be
  // used.
  const QPoint place = list.visualRect(list.model()->index(row, 0)).center();
  QContextMenuEvent request(QContextMenuEvent::Mouse, place, list.viewport()->mapToGlobal(place));
  QApplication::sendEvent(list.viewport(), &request);
  if (!menu.isVisible() || !entry->isEnabled()) return false;
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
  return true;
}

// Answers the next message box by `button` and keeps its text.
std::shared_ptr<QString> AnswerNextBox(QMessageBox::StandardButton button) {
  // The text lives in a shared_ptr because the handler outlives this function. It stays empty
  // until a box appears, so callers read it only after the click that raises the box.
  auto text = std::make_shared<QString>();
  WhenModalAppears<QMessageBox>([text, button](QMessageBox& box) {
    *text = box.text();
    box.button(button)->click();
  });
  return text;
}

// The caption of the next content window, which is then closed.
std::shared_ptr<QString> CloseNextContentWindow() {
  auto caption = std::make_shared<QString>();
  WhenModalAppears<FileContentWindow>([caption](FileContentWindow& window) {
    *caption = window.windowTitle();
    window.close();
  });
  return caption;
}

// Whether the Clean Up dialog came up offering to keep the oldest folder, then cancelled.
std::shared_ptr<std::optional<bool>> CancelNextCleanup() {
  // The optional stays empty if no dialog appears, so comparing it with optional<bool>(false)
  // tells "not shown" apart from "shown, offering files".
  auto ofFolders = std::make_shared<std::optional<bool>>();
  WhenModalAppears<CleanupDialog>([ofFolders](CleanupDialog& dialog) {
    *ofFolders = dialog.parts().keepOldest->text() == "the oldest folder";
    QTest::mouseClick(dialog.parts().cancelButton, Qt::LeftButton);
  });
  return ofFolders;
}

// An unreadable file gives an empty array; fromJson then yields a null document and the size
// checks fail instead of passing.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both setup callbacks share this object with the test. listFile is what the list chooser returns
// next, and opened collects folder URLs in order, so the test reads entries 0 and then 1.
struct Desktop {
  std::optional<ListFile> listFile;
  QList<QUrl> opened;
};

}  // namespace

class ResultViewsTest : public QObject {
  Q_OBJECT
 private slots:
  void EachViewRunsItsOwnCommands() {
    // Pictures/2019 and its copy in Backup/2019; a group of three loose files.
    FileTree tree;
    tree.File("Pictures/2019/beach.jpg", "sand and sea");
    tree.File("Pictures/2019/june/cake.jpg", "a birthday cake");
    tree.File("Backup/2019/beach.jpg", "sand and sea");
    tree.File("Backup/2019/june/cake.jpg", "a birthday cake");
    for (const char* folder : {"notes", "other", "more"}) {
      tree.File(QString("%1/todo.txt").arg(folder), "buy milk");
    }
    const QTemporaryDir data;
    // Trash goes under this data folder, which is where the moved copy is looked for below.
    const DataHome dataHome(data.path());
    auto desktop = std::make_shared<Desktop>();
    MainWindowSetup setup;
    // The chooser returns whatever listFile holds when asked, so the test sets it just before each
    // save.
    setup.chooseListFile = [desktop](QWidget*) { return desktop->listFile; };
    setup.openFolder = [desktop](const QUrl& folder) {
      desktop->opened << folder;
      return true;
    };
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())}, std::move(setup));
    QVERIFY(window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    const auto& ui = AllParts(*window);
    const QString root = tree.Root();

    // Files: the group of loose files and its copies.
    QVERIFY(window->Files().IsShown() && !window->Folders().IsShown());
    QCOMPARE(ui.deleteButton->toolTip(), "Delete the selected files");
    QVERIFY(!ui.showContentButton->isEnabled() && !ui.deleteButton->isEnabled());
    ClickRow(*ui.groupList, static_cast<int>(ColumnTexts(*ui.groupList, 0).indexOf("todo.txt")));
    QVERIFY(ui.showContentButton->isEnabled());
    // The handler is set before the click because the content window blocks until it is closed.
    auto caption = CloseNextContentWindow();
    QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
    QVERIFY(caption->startsWith("File " + root));
    const QString copy = ColumnTexts(*ui.locationList, 0)[0] + "/todo.txt";
    caption = CloseNextContentWindow();
    QVERIFY(PickOnRow(*ui.locationList, 0, *ui.locationMenu, ui.showCopyContentAction));
    QCOMPARE(*caption, "File " + copy);
    QVERIFY(PickOnRow(*ui.locationList, 0, *ui.locationMenu, ui.openFolderAction));
    QCOMPARE(desktop->opened.value(0), QUrl::fromLocalFile(ColumnTexts(*ui.locationList, 0)[0]));
    // The row is selected before Copy Path, and the clipboard is cleared so the check below sees
    // only this action's text.
    ClickRow(*ui.locationList, 0);
    QGuiApplication::clipboard()->clear();
    QVERIFY(PickOnRow(*ui.locationList, 0, *ui.locationMenu, ui.copyPathAction));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), copy);
    desktop->listFile = ListFile{root + "/groups.json", GroupFormat::Json};
    QTest::mouseClick(ui.saveListItem, Qt::LeftButton);
    QCOMPARE(QJsonDocument::fromJson(ReadAll(root + "/groups.json"))["groups"].toArray().size(), 3);
    auto folderDialog = CancelNextCleanup();
    QTest::mouseClick(ui.cleanUpButton, Qt::LeftButton);
    QCOMPARE(*folderDialog, std::optional<bool>(false));

    auto question = AnswerNextBox(QMessageBox::Yes);
    QVERIFY(PickOnRow(*ui.locationList, 0, *ui.locationMenu, ui.moveToTrashAction));
    QVERIFY(question->startsWith("Are you sure you want to move the selected files to the trash?"));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(data.filePath("Trash/files/todo.txt")));
    ClickRow(*ui.locationList, 0);
    const QString deleted = ColumnTexts(*ui.locationList, 0)[0] + "/todo.txt";
    question = AnswerNextBox(QMessageBox::Yes);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(question->startsWith("Are you sure you want to delete the selected files?"));
    QVERIFY(!QFile::exists(deleted));
    QStringList left = ColumnTexts(*ui.groupList, 0);
    left.sort();
    QCOMPARE(left, (QStringList{"beach.jpg", "cake.jpg"}));

    // Folders: the backup, which the removals of loose files left a copy.
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    QVERIFY(window->Folders().IsShown() && !window->Files().IsShown());
    QVERIFY(ui.folderSetList->isVisible() && !ui.groupList->isVisible());
    QCOMPARE(ui.deleteButton->toolTip(),
             "Delete the copies in the selected folders, then the folders left empty");
    // The set is listed by one folder's path relative to the scanned root.
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"Pictures/2019"});
    QVERIFY(!ui.showContentButton->isEnabled());
    // Choosing a set alone enables neither command; Delete waits until a folder inside the set is
    // selected.
    ClickRow(*ui.folderSetList, 0);
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(!ui.deleteButton->isEnabled());
    const int backup =
        static_cast<int>(ColumnTexts(*ui.folderList, 0).indexOf(root + "/Backup/2019"));
    QVERIFY(backup >= 0);
    ClickRow(*ui.folderList, backup);
    QVERIFY(ui.deleteButton->isEnabled());
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.openFolderOfSetAction));
    QCOMPARE(desktop->opened.value(1), QUrl::fromLocalFile(root + "/Backup/2019"));
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.copyFolderPathAction));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), root + "/Backup/2019");
    desktop->listFile = ListFile{root + "/sets.json", GroupFormat::Json};
    QVERIFY(PickOnRow(*ui.folderSetList, 0, *ui.groupMenu, ui.saveListAction));
    QCOMPARE(QJsonDocument::fromJson(ReadAll(root + "/sets.json"))["sets"].toArray().size(), 1);
    folderDialog = CancelNextCleanup();
    QTest::mouseClick(ui.cleanUpButton, Qt::LeftButton);
    QCOMPARE(*folderDialog, std::optional<bool>(true));
    // Answering No leaves both folders as they are, so the delete that follows still finds
    // Backup/2019.
    question = AnswerNextBox(QMessageBox::No);
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.linkFoldersAction));
    QVERIFY(
        question->startsWith("Are you sure you want to replace the files of the selected "
                             "folders by hard links?"));
    question = AnswerNextBox(QMessageBox::No);
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.moveFoldersToTrashAction));
    QVERIFY(!question->isEmpty());
    question = AnswerNextBox(QMessageBox::Yes);
    // The spy is made before the click so the end of the clean-up cannot be missed. The report box
    // may come after the signal, which is why QTRY_VERIFY waits for it.
    QSignalSpy ended(window.get(), &MainWindow::CleanupEnded);
    const auto report = AnswerNextBox(QMessageBox::Ok);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(question->startsWith("Are you sure you want to delete the selected folders?"));
    QVERIFY(ended.wait(20000));
    QTRY_VERIFY(!report->isEmpty());
    // The two copies are Backup/2019's beach.jpg and cake.jpg. Once they are deleted the folder is
    // left empty and is removed, while the Pictures originals stay.
    QVERIFY2(report->startsWith("2 copies deleted"), qPrintable(*report));
    QVERIFY(!QDir(root + "/Backup/2019").exists());
    QVERIFY(QFile::exists(root + "/Pictures/2019/june/cake.jpg"));
    QVERIFY(ColumnTexts(*ui.folderSetList, 0).isEmpty());

    // Back to Files: the lists follow what the clean-up left.
    QTest::mouseClick(ui.filesViewButton, Qt::LeftButton);
    QVERIFY(window->Files().IsShown() && ui.groupList->isVisible());
    // beach.jpg and cake.jpg now each exist once, so no group is left.
    QVERIFY(ColumnTexts(*ui.groupList, 0).isEmpty());
    QCOMPARE(ui.deleteButton->toolTip(), "Delete the selected files");
  }
};

QTEST_MAIN(ResultViewsTest)
#include "result_views_test.moc"
