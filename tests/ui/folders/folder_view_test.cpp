// The Files/Folders switch of the result lists, driven through the real widgets after a real
// scan of a tree with a backup folder.

#include <fcntl.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <optional>

#include "tests/ui/window_test_support.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/cleanup/folder_cleanup_preview_model.h"
#include "ui/files/group_list_model.h"
#include "ui/widgets/group_bar.h"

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

// Five copies of one folder at the top of the tree: Pictures, modified long ago, is the oldest;
// Backup also holds a dot file the scan leaves out.
void BuildFiveCopies(const FileTree& tree) {
  for (const char* folder : {"Pictures", "Backup", "Old", "Kept", "Spare"}) {
    tree.File(QString("%1/beach.jpg").arg(folder), "sand and sea");
    tree.File(QString("%1/june/cake.jpg").arg(folder), "a birthday cake");
  }
  tree.File("Backup/.thumbs", "left out");
  const timespec longAgo[2] = {{946684800, 0}, {946684800, 0}};
  QCOMPARE(::utimensat(AT_FDCWD, tree.PathBytes("Pictures").c_str(), longAgo, 0), 0);
}

ino_t InodeOf(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

struct Desktop {
  std::optional<ListFile> listFile;
  QUrl opened;
  std::string chosenFolder;                   // what the folder chooser hands back
  std::vector<std::string> protectedFolders;  // as the settings keep them
};

struct Scanned {
  FileTree tree;
  std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
  std::unique_ptr<MainWindow> window;
};

std::unique_ptr<Scanned> ScanTree(const std::function<void(const FileTree&)>& build = BuildTree) {
  auto scanned = std::make_unique<Scanned>();
  build(scanned->tree);
  MainWindowSetup setup;
  setup.chooseListFile = [desktop = scanned->desktop](QWidget*) { return desktop->listFile; };
  setup.openFolder = [desktop = scanned->desktop](const QUrl& folder) {
    desktop->opened = folder;
    return true;
  };
  setup.chooseFolder = [desktop = scanned->desktop](QWidget*) { return desktop->chosenFolder; };
  setup.recallProtectedFolders = [desktop = scanned->desktop] { return desktop->protectedFolders; };
  setup.keepProtectedFolders = [desktop =
                                    scanned->desktop](const std::vector<std::string>& folders) {
    desktop->protectedFolders = folders;
  };
  scanned->window = MakeWindow({MakeVolume(scanned->tree.RootBytes())}, std::move(setup));
  if (!scanned->window) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// The row of the folder list that shows `path`, selected by a click.
int ClickFolder(QTableView& list, const QString& path) {
  const int row = static_cast<int>(ColumnTexts(list, 0).indexOf(path));
  if (row >= 0) ClickRow(list, row);
  return row;
}

// Answers the next message box by `button` and keeps its text.
std::shared_ptr<QString> AnswerNextBox(QMessageBox::StandardButton button) {
  auto text = std::make_shared<QString>();
  WhenModalAppears<QMessageBox>([text, button](QMessageBox& box) {
    *text = box.text();
    box.button(button)->click();
  });
  return text;
}

// Waits for the clean-up under way to end and answers its report; the report's text.
QString AwaitReport(MainWindow& window) {
  QSignalSpy ended(&window, &MainWindow::CleanupEnded);
  const std::shared_ptr<QString> report = AnswerNextBox(QMessageBox::Ok);
  if (!ended.wait(20000)) return {};
  // The report comes up once the lists are back.
  QElapsedTimer waited;
  waited.start();
  while (report->isEmpty() && !waited.hasExpired(20000)) QTest::qWait(5);
  return *report;
}

// The preview's folder rows below its first set: each path below `root` with its Action text.
QStringList PreviewFolders(const QAbstractItemModel& preview, const QString& root) {
  QStringList rows;
  const QModelIndex set = preview.index(0, 0);
  for (int row = 0; row < preview.rowCount(set); ++row) {
    const QModelIndex folder = preview.index(row, 0, set);
    rows << folder.data().toString().mid(root.size() + 1) + ": " +
                folder.siblingAtColumn(FolderCleanupPreviewModel::kState).data().toString();
  }
  rows.sort();
  return rows;
}

QModelIndex PreviewRowOf(const QAbstractItemModel& preview, const QString& path) {
  const QModelIndex set = preview.index(0, 0);
  for (int row = 0; row < preview.rowCount(set); ++row) {
    if (preview.index(row, 0, set).data().toString() == path) return preview.index(row, 0, set);
  }
  return {};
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
    const auto& ui = AllParts(*scanned->window);
    QCOMPARE(ui.filesViewButton->text(), "Files");
    QCOMPARE(ui.foldersViewButton->text(), "Folders");
    QVERIFY(ui.filesViewButton->isChecked());
    const QSize size = scanned->window->size();
    const QStringList fileGroups = AllTexts(*ui.groupList);
    QCOMPARE(fileGroups.size(), 3 * 3);

    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    QVERIFY(scanned->window->Folders().IsShown());
    QVERIFY(ui.folderSetList->isVisible() && ui.folderList->isVisible());
    QVERIFY(!ui.groupList->isVisible() && !ui.locationList->isVisible());
    QCOMPARE(scanned->window->size(), size);
    // A set below the folder scanned is named with its parent folders, not a bare "2019".
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"Pictures/2019"});
    QCOMPARE(ColumnTexts(*ui.folderSetList, 1), QStringList{"2"});
    QCOMPARE(ColumnTexts(*ui.folderSetList, 3), QStringList{"2"});
    // Show Content has no file to show here; the sets can be cleaned up and their list saved.
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.cleanUpButton->isEnabled());
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(ui.saveListItem->isEnabled());

    ClickRow(*ui.folderSetList, 0);
    const QString root = scanned->tree.Root();
    // The original first, whatever the walk met first.
    QCOMPARE(ColumnTexts(*ui.folderList, 0),
             (QStringList{root + "/Pictures/2019", root + "/Backup/2019"}));
    // Only the backup holds the dot file the scan left out, and its note is read whole.
    const QStringList notes = ColumnTexts(*ui.folderList, 2);
    QVERIFY(ui.folderList->horizontalHeader()->sectionSize(2) >
            ui.folderList->fontMetrics().horizontalAdvance("Also holds files not scanned"));
    for (int row = 0; row < 2; ++row) {
      const bool backup = ColumnTexts(*ui.folderList, 0)[row].endsWith("/Backup/2019");
      QCOMPARE(notes[row], backup ? QString("Also holds files not scanned") : QString());
      QVERIFY(!ColumnTexts(*ui.folderList, 1)[row].isEmpty());
    }

    QTest::mouseClick(ui.filesViewButton, Qt::LeftButton);
    QVERIFY(!scanned->window->Folders().IsShown());
    QVERIFY(ui.groupList->isVisible() && ui.locationList->isVisible());
    QVERIFY(!ui.folderSetList->isVisible() && !ui.folderList->isVisible());
    QCOMPARE(AllTexts(*ui.groupList), fileGroups);
    QCOMPARE(scanned->window->size(), size);
  }

  void FolderCommandsActOnTheSelectedFolder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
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
    const auto& ui = AllParts(*scanned->window);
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
    QVERIFY(scanned->window->Folders().IsShown());
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"Pictures/2019/june"});
  }

  // From the folder list's menu: the copies go to the trash, the emptied june folder is removed,
  // and the backup stays with the dot file the scan left out.
  void MoveToTrashCleansUpTheSelectedFolder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const QTemporaryDir data;
    const DataHome dataHome(data.path());
    const auto& ui = AllParts(*scanned->window);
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

  // Clean Up in the Folders view: the oldest folder stays, the copies in the others go with the
  // folders left empty; a folder unticked in the preview, a protected folder, and the dot file
  // the scan left out (with its folder) all stay. The lists then show what is left.
  void CleanUpKeepsTheRulesFolderInEachSet() {
    const auto scanned = ScanTree(BuildFiveCopies);
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const QString root = scanned->tree.Root();
    scanned->desktop->chosenFolder = scanned->tree.PathBytes("Kept");
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    QCOMPARE(ColumnTexts(*ui.folderSetList, 3), QStringList{"5"});
    QVERIFY(ui.cleanUpButton->isEnabled());
    QVERIFY(ui.cleanUpButton->toolTip().startsWith("Keeps one folder in every set"));

    QStringList preview;
    QString summary;
    std::shared_ptr<QString> question;
    const auto shown = WhenModalAppears<CleanupDialog>([&](CleanupDialog& dialog) {
      const CleanupDialog::Parts& parts = dialog.parts();
      QVERIFY(parts.keepOldest->isChecked());
      QCOMPARE(parts.keepOldest->text(), "the oldest folder");
      QTest::mouseClick(parts.addProtectedButton, Qt::LeftButton);
      parts.deleteCopies->click();
      QTreeView& view = *parts.preview;
      const QModelIndex spare = PreviewRowOf(*view.model(), root + "/Spare");
      view.setCurrentIndex(spare);
      QTest::keyClick(&view, Qt::Key_Space);
      preview = PreviewFolders(*view.model(), root);
      summary = parts.summaryLabel->text();
      question = AnswerNextBox(QMessageBox::Yes);
      QTest::mouseClick(parts.cleanUpButton, Qt::LeftButton);
    });
    QTest::mouseClick(ui.cleanUpButton, Qt::LeftButton);
    QVERIFY(*shown);
    QCOMPARE(preview,
             (QStringList{"Backup: its copies go; it stays with the files not scanned",
                          "Kept: protected", "Old: goes", "Pictures: stays", "Spare: left alone"}));
    QCOMPARE(summary, "The copies in 2 folders of 1 set will be deleted, freeing up to 54 bytes");
    QVERIFY2(question->startsWith("Are you sure you want to delete the copies in 2 folders in 1 "
                                  "set?"),
             qPrintable(*question));
    // Only a clean-up that goes ahead keeps the protected folder.
    QCOMPARE(scanned->desktop->protectedFolders,
             std::vector<std::string>{scanned->tree.PathBytes("Kept")});
    const QString report = AwaitReport(window);

    QVERIFY(!QDir(root + "/Old").exists());
    QVERIFY(!QDir(root + "/Backup/june").exists());
    QVERIFY(!QFile::exists(root + "/Backup/beach.jpg"));
    QVERIFY(QFile::exists(root + "/Backup/.thumbs"));
    for (const char* folder : {"Pictures", "Kept", "Spare"}) {
      QVERIFY(QFile::exists(root + "/" + folder + "/beach.jpg"));
      QVERIFY(QFile::exists(root + "/" + folder + "/june/cake.jpg"));
    }
    QVERIFY2(report.startsWith("4 copies deleted, 54 bytes freed.\nFolders Removed: 3"),
             qPrintable(report));
    QVERIFY2(report.contains(root + "/Backup: it still holds files"), qPrintable(report));
    // Found again from what is left: the three folders that stayed, and their files.
    QCOMPARE(ColumnTexts(*ui.folderSetList, 3), QStringList{"3"});
    QTest::mouseClick(ui.filesViewButton, Qt::LeftButton);
    QCOMPARE(ColumnTexts(*ui.groupList, GroupListModel::kCount), (QStringList{"3", "3"}));
  }

  // Delete Selected leaves a folder in a protected folder alone, as Clean Up does, and says so;
  // its hint and question speak of folders.
  void DeleteSelectedLeavesProtectedFoldersAlone() {
    const auto scanned = ScanTree(BuildFiveCopies);
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    const QString root = scanned->tree.Root();
    scanned->desktop->protectedFolders = {scanned->tree.PathBytes("Kept")};
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    QCOMPARE(ui.deleteButton->toolTip(),
             "Delete the copies in the selected folders, then the folders left empty");
    ClickRow(*ui.folderSetList, 0);
    ClickFolder(*ui.folderList, root + "/Old");
    const int kept = static_cast<int>(ColumnTexts(*ui.folderList, 0).indexOf(root + "/Kept"));
    QVERIFY(kept >= 0);
    ui.folderList->selectionModel()->select(
        ui.folderList->model()->index(kept, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto question = AnswerNextBox(QMessageBox::Yes);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY2(question->startsWith("Are you sure you want to delete the selected folders?"),
             qPrintable(*question));
    QVERIFY2(question->endsWith("are left alone:\n" + root + "/Kept"), qPrintable(*question));
    const QString report = AwaitReport(*scanned->window);
    QVERIFY2(report.startsWith("2 copies deleted"), qPrintable(report));
    QVERIFY(!QDir(root + "/Old").exists());
    QVERIFY(QFile::exists(root + "/Kept/beach.jpg"));
    QVERIFY(QFile::exists(root + "/Kept/june/cake.jpg"));

    // With only protected folders chosen, nothing is done and the user is told why.
    ClickRow(*ui.folderSetList, 0);
    QVERIFY(ClickFolder(*ui.folderList, root + "/Kept") >= 0);
    const auto warning = AnswerNextBox(QMessageBox::Ok);
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY2(warning->endsWith("are left alone:\n" + root + "/Kept"), qPrintable(*warning));
    QVERIFY(!scanned->window->IsCleaningUp());
    QVERIFY(QFile::exists(root + "/Kept/beach.jpg"));
  }

  // Share Blocks in the delete question deletes nothing; hard links from the folder list's menu
  // leave the folders, each copy now a name of the file in the folder that is not selected.
  void SharedBlocksAndHardLinksLeaveTheFolders() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    const QString root = scanned->tree.Root();
    QTest::mouseClick(ui.foldersViewButton, Qt::LeftButton);
    ClickRow(*ui.folderSetList, 0);
    QVERIFY(ClickFolder(*ui.folderList, root + "/Backup/2019") >= 0);
    WhenModalAppears<QMessageBox>([](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) {
        if (button->text() == "&Share Blocks") button->click();
      }
    });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    const QString shared = AwaitReport(*scanned->window);
    QVERIFY2(!shared.contains("deleted") && !shared.contains("Folders Removed"),
             qPrintable(shared));
    QVERIFY(QFile::exists(root + "/Backup/2019/beach.jpg"));
    QVERIFY(QFile::exists(root + "/Backup/2019/june/cake.jpg"));

    // Shared or not, the copies are still files of their own: the folders are still copies.
    // A set below the folder scanned is named with its parent folders, not a bare "2019".
    QCOMPARE(ColumnTexts(*ui.folderSetList, 0), QStringList{"Pictures/2019"});
    ClickRow(*ui.folderSetList, 0);
    const int backup = ClickFolder(*ui.folderList, root + "/Backup/2019");
    QVERIFY(backup >= 0);
    const auto question = AnswerNextBox(QMessageBox::Yes);
    QVERIFY(PickOnRow(*ui.folderList, backup, *ui.folderMenu, ui.linkFoldersAction));
    QVERIFY2(question->startsWith("Are you sure you want to replace the files of the selected "
                                  "folders by hard links?"),
             qPrintable(*question));
    const QString report = AwaitReport(*scanned->window);
    QCOMPARE(report, "2 copies replaced by hard links, 27 bytes freed.");
    for (const char* file : {"beach.jpg", "june/cake.jpg"}) {
      const ino_t original = InodeOf(root + "/Pictures/2019/" + file);
      QVERIFY(original != 0);
      QCOMPARE(InodeOf(root + "/Backup/2019/" + file), original);
    }
    QVERIFY(QFile::exists(root + "/Backup/2019/.thumbs"));
  }
};

QTEST_MAIN(FolderViewTest)
#include "folder_view_test.moc"
