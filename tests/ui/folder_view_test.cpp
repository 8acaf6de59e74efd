// The Files/Folders switch of the result lists, driven through the real widgets after a real
// scan of a tree with a backup folder.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <optional>

#include "ui/group_bar.h"
#include "window_test_support.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

void ClickRow(QTableView& list, int row) {
  list.scrollTo(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(row, 0)).center());
}

// A right click on a row, then the click on a menu entry; false when the entry is disabled.
bool PickOnRow(QTableView& list, int row, QMenu& menu, QAction* entry) {
  const QPoint place = list.visualRect(list.model()->index(row, 0)).center();
  QContextMenuEvent request(QContextMenuEvent::Mouse, place, list.viewport()->mapToGlobal(place));
  QApplication::sendEvent(list.viewport(), &request);
  if (!menu.isVisible() || !entry->isEnabled()) return false;
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
  return true;
}

// Pictures/2019 and its copy in Backup/2019, which also holds a dot file the scan leaves out;
// a group of two loose files; and a file of its own.
void BuildTree(const FileTree& tree) {
  tree.File("Pictures/2019/beach.jpg", "sand and sea");
  tree.File("Pictures/2019/june/cake.jpg", "a birthday cake");
  tree.File("Backup/2019/beach.jpg", "sand and sea");
  tree.File("Backup/2019/june/cake.jpg", "a birthday cake");
  tree.File("Backup/2019/.thumbs", "left out");
  tree.File("notes/todo.txt", "buy milk");
  tree.File("other/todo.txt", "buy milk");
  tree.File("other/alone.txt", "nothing like it");
}

struct Desktop {
  std::optional<ListFile> listFile;
  QUrl opened;
};

struct Scanned {
  FileTree tree;
  std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
  std::unique_ptr<MainWindow> window;
};

std::unique_ptr<Scanned> ScanTree() {
  auto scanned = std::make_unique<Scanned>();
  BuildTree(scanned->tree);
  MainWindowSetup setup;
  setup.chooseListFile = [desktop = scanned->desktop](QWidget*) { return desktop->listFile; };
  setup.openFolder = [desktop = scanned->desktop](const QUrl& folder) {
    desktop->opened = folder;
    return true;
  };
  scanned->window = MakeWindow({MakeVolume(scanned->tree.RootBytes())}, std::move(setup));
  if (!scanned->window) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

QStringList AllTexts(const QTableView& list) {
  QStringList texts;
  for (int column = 0; column < list.model()->columnCount(); ++column) {
    texts << ColumnTexts(list, column);
  }
  return texts;
}

}  // namespace

class FolderViewTest : public QObject {
  Q_OBJECT
 private slots:
  void FoldersShowTheBackupAsOneSetAndFilesComeBackUnchanged() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = scanned->window->parts();
    QCOMPARE(ui.filesViewButton->text(), "Files");
    QCOMPARE(ui.foldersViewButton->text(), "Folders");
    QVERIFY(ui.filesViewButton->isChecked());
    const QSize size = scanned->window->size();
    const QStringList fileGroups = AllTexts(*ui.groupList);
    QCOMPARE(fileGroups.size(), 3 * 3);

    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    QVERIFY(scanned->window->FoldersShown());
    QVERIFY(ui.folderSetList->isVisible() && ui.folderList->isVisible());
    QVERIFY(!ui.groupList->isVisible() && !ui.locationList->isVisible());
    QCOMPARE(scanned->window->size(), size);
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"2019"});
    QCOMPARE(ColumnTexts(*ui.folderSetList, 1), QStringList{"2"});
    QCOMPARE(ColumnTexts(*ui.folderSetList, 3), QStringList{"2"});
    // Show Content has no file to show here; the sets can be cleaned up and their list saved.
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.cleanUpButton->isEnabled());
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(ui.saveListItem->isEnabled());

    ClickRow(*ui.folderSetList, 0);
    const QString root = scanned->tree.Root();
    QStringList paths = ColumnTexts(*ui.folderList, 0);
    paths.sort();
    QCOMPARE(paths, (QStringList{root + "/Backup/2019", root + "/Pictures/2019"}));
    // Only the backup holds the dot file the scan left out.
    const QStringList notes = ColumnTexts(*ui.folderList, 2);
    for (int row = 0; row < 2; ++row) {
      const bool backup = ColumnTexts(*ui.folderList, 0)[row].endsWith("/Backup/2019");
      QCOMPARE(notes[row], backup ? QString("Also holds files not scanned") : QString());
      QVERIFY(!ColumnTexts(*ui.folderList, 1)[row].isEmpty());
    }

    QTest::mouseClick(ui.filesViewButton, Qt::LeftButton);
    QVERIFY(!scanned->window->FoldersShown());
    QVERIFY(ui.groupList->isVisible() && ui.locationList->isVisible());
    QVERIFY(!ui.folderSetList->isVisible() && !ui.folderList->isVisible());
    QCOMPARE(AllTexts(*ui.groupList), fileGroups);
    QCOMPARE(scanned->window->size(), size);
  }

  void FolderCommandsActOnTheSelectedFolder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = scanned->window->parts();
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    ClickRow(*ui.folderSetList, 0);
    QCOMPARE(ui.folderList->model()->rowCount(), 2);
    ClickRow(*ui.folderList, 1);
    const QString folder = ColumnTexts(*ui.folderList, 0)[1];

    QGuiApplication::clipboard()->clear();
    QVERIFY(PickOnRow(*ui.folderList, 1, *ui.folderMenu, ui.copyFolderPathAction));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QCOMPARE(copied->text(), folder);
    QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(folder)});

    QVERIFY(PickOnRow(*ui.folderList, 1, *ui.folderMenu, ui.openFolderOfSetAction));
    QCOMPARE(scanned->desktop->opened, QUrl::fromLocalFile(folder));

    // "Save List..." writes the sets of folders, as corvane-scan --folders does.
    const QString saved = scanned->tree.Root() + "/sets.json";
    scanned->desktop->listFile = ListFile{saved, GroupFormat::Json};
    scanned->window->SaveList();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray sets = QJsonDocument::fromJson(file.readAll()).object()["sets"].toArray();
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets[0].toObject()["files"].toInt(), 2);
    QCOMPARE(sets[0].toObject()["folders"].toArray().size(), 2);
  }

  // Only verified copies go, then the folders left empty: a copy swapped for another file after
  // the scan stays, with its folder, and so does the backup's dot file the scan left out.
  void DeleteSelectedCleansUpTheSelectedFolder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = scanned->window->parts();
    const FileTree& tree = scanned->tree;
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    ClickRow(*ui.folderSetList, 0);
    const int backup =
        static_cast<int>(ColumnTexts(*ui.folderList, 0).indexOf(tree.Root() + "/Backup/2019"));
    QVERIFY(backup >= 0);
    QVERIFY(!ui.deleteButton->isEnabled());
    ClickRow(*ui.folderList, backup);
    QVERIFY(ui.deleteButton->isEnabled());
    // The same bytes in a new file: no longer the file the scan verified.
    QVERIFY(QFile::remove(tree.Root() + "/Backup/2019/june/cake.jpg"));
    tree.File("Backup/2019/june/cake.jpg", "a birthday cake");
    tree.File("Backup/2019/beach-note.txt", "");  // nothing the scan saw

    QString question;
    const auto asked = WhenModalAppears<QMessageBox>([&question](QMessageBox& box) {
      question = box.text();
      box.button(QMessageBox::Yes)->click();
    });
    QSignalSpy ended(scanned->window.get(), &MainWindow::CleanupEnded);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(*asked);
    QVERIFY(question.startsWith("Are you sure you want to delete the selected folders?"));
    QString report;
    const auto reported = WhenModalAppears<QMessageBox>([&report](QMessageBox& box) {
      report = box.text();
      box.accept();
    });
    QVERIFY(ended.wait(20000));
    QTRY_VERIFY(*reported);

    QVERIFY(!QFile::exists(tree.Root() + "/Backup/2019/beach.jpg"));
    QVERIFY(QFile::exists(tree.Root() + "/Backup/2019/june/cake.jpg"));
    QVERIFY(QFile::exists(tree.Root() + "/Backup/2019/.thumbs"));
    QVERIFY(QFile::exists(tree.Root() + "/Pictures/2019/beach.jpg"));
    QVERIFY(QFile::exists(tree.Root() + "/Pictures/2019/june/cake.jpg"));
    QVERIFY2(report.contains("1 copy deleted"), qPrintable(report));
    QVERIFY2(report.contains(tree.Root() + "/Backup/2019: it still holds files"),
             qPrintable(report));
    // The sets are found again from what is left: the backup is no longer a copy, the two june
    // folders still are.
    QVERIFY(scanned->window->FoldersShown());
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"june"});
  }

  // From the folder list's menu: the copies go to the trash, the emptied june folder is removed,
  // and the backup stays with the dot file the scan left out.
  void MoveToTrashCleansUpTheSelectedFolder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    const DataHome dataHome(data.path());
    const auto& ui = scanned->window->parts();
    const QString root = scanned->tree.Root();
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    ClickRow(*ui.folderSetList, 0);
    const int backup =
        static_cast<int>(ColumnTexts(*ui.folderList, 0).indexOf(root + "/Backup/2019"));
    ClickRow(*ui.folderList, backup);

    const auto asked = WhenModalAppears<QMessageBox>(
        [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    QSignalSpy ended(scanned->window.get(), &MainWindow::CleanupEnded);
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.moveFoldersToTrashAction));
    QVERIFY(*asked);
    QString report;
    const auto reported = WhenModalAppears<QMessageBox>([&report](QMessageBox& box) {
      report = box.text();
      box.accept();
    });
    QVERIFY(ended.wait(20000));
    QTRY_VERIFY(*reported);

    QVERIFY(QFile::exists(data.filePath("Trash/files/beach.jpg")));
    QVERIFY(QFile::exists(data.filePath("Trash/files/cake.jpg")));
    QVERIFY(!QDir(root + "/Backup/2019/june").exists());
    QVERIFY(QFile::exists(root + "/Backup/2019/.thumbs"));
    QVERIFY(QFile::exists(root + "/Pictures/2019/june/cake.jpg"));
    QVERIFY2(report.startsWith("2 copies (27 bytes) moved to the trash.\nFolders Removed: 1"),
             qPrintable(report));
    QVERIFY2(report.contains(root + "/Backup/2019: it still holds files"), qPrintable(report));
  }
};

QTEST_MAIN(FolderViewTest)
#include "folder_view_test.moc"
