// The main window driven through its real widgets on the offscreen platform.

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "resources/version_info.h"
#include "tests/ui/window_test_support.h"
#include "ui/files/group_list_model.h"
#include "ui/widgets/gradient_panel.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// The twelve controls of the control-state rule, in its order, as enabled flags.
QList<bool> ControlStates(const MainWindow& window) {
  // The flags are read in a fixed order, and each position must match the same position in
  // kIdleNothingSelected and kScanningState.
  const MainWindow::Parts& ui = window.parts();
  return {ui.selectAllItem->isEnabled(),     ui.startItem->isEnabled(),
          ui.stopItem->isEnabled(),          ui.exitItem->isEnabled(),
          ui.driveList->isEnabled(),         ui.deleteButton->isEnabled(),
          ui.showContentButton->isEnabled(), ui.skipHiddenBox->isEnabled(),
          ui.skipSystemBox->isEnabled(),     ui.skipExeBox->isEnabled(),
          ui.skipDllBox->isEnabled(),        ui.exeOnlyBox->isEnabled()};
}

// When idle with no drive selected, Start, Stop, Delete and Show Content are off, at positions 1,
// 2, 5 and 6. Every other control is on.
const QList<bool> kIdleNothingSelected{true,  false, false, true, true, false,
                                       false, true,  true,  true, true, true};
// During a run only Stop, at position 2, is enabled.
const QList<bool> kScanningState{false, false, true,  false, false, false,
                                 false, false, false, false, false, false};

// Reads the display text of every column in one row. For a group row that gives name, size and
// number of copies, as in {"b.bin", "1234", "3"}.
QStringList RowTexts(const QTableView& list, int row) {
  QStringList texts;
  for (int column = 0; column < list.model()->columnCount(); ++column) {
    texts << list.model()->index(row, column).data().toString();
  }
  return texts;
}

void ClickItem(GroupBarItem* item) { QTest::mouseClick(item, Qt::LeftButton); }

// Clicks the centre of the row's first cell. With Control held, the click toggles that row's
// selection instead of replacing the selection.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect cell = list.visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Two groups (a.txt twice, b.bin three times) and one file of its own.
void BuildSmallTree(const FileTree& tree) {
  tree.File("one/a.txt", "alpha");
  // The file differs from one/a.txt only in the case of its name and holds the same bytes, yet it
  // lands in the same group.
  tree.File("two/A.TXT", "alpha");
  tree.File("one/b.bin", QByteArray(1234, 'b'));
  tree.File("two/b.bin", QByteArray(1234, 'b'));
  tree.File("three/b.bin", QByteArray(1234, 'b'));
  tree.File("three/single.txt", "only one");
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void CaptionAndTitleFromVersionStrings() {
    const auto window = MakeWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(),
             QString("Corvane V1.0.0.1, %1 - %2")
                 .arg(QString::fromStdString(VersionString("LegalCopyright")),
                      QString::fromStdString(VersionString("Website"))));
    QCOMPARE(window->parts().titleLabel->text(), QString("Corvane"));
    // The window is expected to make tooltips appear after 150 ms across the whole application.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 150);
  }

  // "*" stands for every key missing. Each missing key leaves its place in the caption empty, so
  // with nothing known only the fixed separators remain: " V,  - ". The title label is the product
  // name alone.
  void CaptionWithMissingKeys_data() {
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("no Website") << "Website"
                                << "Corvane V1.2.0.0, (C) Maker - "
                                << "Corvane";
    QTest::newRow("no ProductName") << "ProductName"
                                    << " V1.2.0.0, (C) Maker - https://maker.test"
                                    << "";
    QTest::newRow("no version at all") << "*"
                                       << " V,  - "
                                       << "";
  }
  void CaptionWithMissingKeys() {
    QFETCH(QString, missing);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    MainWindowSetup setup;
    setup.drives = [] { return std::vector<Volume>{}; };
    // This hook replaces the built-in version strings, so each data row controls exactly which
    // keys answer.
    setup.version = [missing](std::string_view key) -> std::string {
      if (missing == "*" || missing.toStdString() == key) return {};
      if (key == "ProductName") return "Corvane";
      if (key == "FileVersion") return "1.2.0.0";
      if (key == "LegalCopyright") return "(C) Maker";
      if (key == "Website") return "https://maker.test";
      return {};
    };
    // The window is never shown: its title and label are set during construction.
    const MainWindow window(std::move(setup));
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.parts().titleLabel->text(), title);
  }

  void LayoutOfTheFrame() {
    const auto window = MakeWindow({MakeVolume("/")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QCOMPARE(ui.titleBand->height(), 65);
    QCOMPARE(ui.titlePicture->geometry(), QRect(4, 2, 58, 60));
    QCOMPARE(ui.titleLabel->pos(), QPoint(80, 18));
    QCOMPARE(ui.titleLabel->font().pixelSize(), 27);
    QVERIFY(ui.titleLabel->font().bold());
    QCOMPARE(window->font().pixelSize(), 12);
    QCOMPARE(ui.commandBar->width(), 183);
    QCOMPARE(ui.commandBar->geometry().top(), 65);
    // The command bar runs flush to the window's right edge, starting below the 65-pixel title
    // band.
    QCOMPARE(ui.commandBar->geometry().right(), window->width() - 1);
    QCOMPARE(ui.groupStrip->height(), 29);
    QCOMPARE(ui.locationList->height(), 160);
    QCOMPARE(ui.locationStrip->height(), 30);
    // The location strip closes off the bottom of the result area.
    QCOMPARE(ui.locationStrip->geometry().bottom(), ui.resultArea->height() - 1);
    QCOMPARE(ui.showContentButton->geometry(), QRect(4, 2, 125, 25));
    QCOMPARE(ui.deleteButton->geometry(), QRect(4, 2, 125, 25));
    QCOMPARE(ui.driveList->geometry(), QRect(8, 45, 136, 78));
    QCOMPARE(ui.driveList->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(ui.skipHiddenBox->geometry(), QRect(128, 25, 19, 17));
    QCOMPARE(ui.exeOnlyBox->geometry(), QRect(128, 105, 19, 17));
    QCOMPARE(ui.anyNameBox->geometry(), QRect(128, 125, 19, 17));
    QCOMPARE(ui.dotFilesBox->geometry(), QRect(128, 145, 19, 17));
    QCOMPARE(ui.rememberPrintsBox->geometry(), QRect(128, 165, 19, 17));
    QCOMPARE(ui.drivesGroup->height(), 167);
    QCOMPARE(ui.scanGroup->height(), 187);
    QCOMPARE(ui.optionsGroup->height(), 187);
    QCOMPARE(ui.miscGroup->height(), 87);

    // Growing the window gives the height to the group list alone.
    const int groupListHeight = ui.groupList->height();
    window->resize(window->width() + 40, window->height() + 100);
    QTRY_COMPARE(ui.groupList->height(), groupListHeight + 100);
    QCOMPARE(ui.locationList->height(), 160);
  }

  void CommandBarTexts() {
    const auto window = MakeWindow();
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // Lists a group's caption followed by every item's caption, empty ones included, so both the
    // order and the number of rows are checked.
    const auto captions = [](const GroupBarGroup* group) {
      QStringList texts{group->Caption()};
      for (int i = 0; i < group->ItemCount(); ++i) texts << group->Item(i)->Caption();
      return texts;
    };
    QCOMPARE(captions(ui.drivesGroup),
             (QStringList{"Drives and Folders", "Select Drive(s):", "", "", "", "",
                          "Select All Drives", "Add Folder..."}));
    QCOMPARE(captions(ui.scanGroup),
             (QStringList{"Scanner", "Start Scanning", "Stop Scanning", "", "Files Scanned:",
                          "Files Found:", "Prints Reused:", "Files Read:", "Data Read:"}));
    QCOMPARE(captions(ui.optionsGroup),
             (QStringList{"Scanner Options", "Skip hidden files:", "Skip system files:",
                          "Skip executable:", "Skip dll, sys, drv:", "Exe, dll, sys, drv only:",
                          "Any file name:", "Include dot files:", "Remember prints:"}));
    QCOMPARE(captions(ui.miscGroup),
             (QStringList{"Misc", "Save List...", "Forget Prints...", "Exit"}));
    QCOMPARE(ui.filesFoundItem->toolTip(), QString("Number of files which exist more then once."));
    QCOMPARE(ui.exeOnlyBox->toolTip(), QString("Check to scan only exe, dll, sys and drv files."));
    QCOMPARE(ui.anyNameBox->toolTip(), QString("Find identical files whatever their names"));
    // The option row in the bar and its check box carry the same hint.
    QCOMPARE(ui.optionsGroup->Item(5)->toolTip(),
             QString("Find identical files whatever their names"));
    QCOMPARE(ui.showContentButton->toolTip(),
             QString("Displays the content of the selected file.\n"
                     "This function is only available when one file is selected."));
    QVERIFY(ui.driveList->toolTip().isEmpty());
  }

  void GroupsOpenAndCloseByTheirCaptions() {
    const auto window = MakeWindow({MakeVolume("/")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    GroupBarGroup* group = ui.drivesGroup;
    // Clicking the caption band closes the group down to its caption and hides the drive list. The
    // groups below move up only after a relayout, hence the QTRY.
    QTest::mouseClick(group->CaptionBand(), Qt::LeftButton);
    QVERIFY(!group->IsOpen());
    QCOMPARE(group->height(), GroupBarGroup::kCaptionHeight);
    QVERIFY(!ui.driveList->isVisible());
    QTRY_COMPARE(ui.scanGroup->y(), group->y() + group->height() + GroupBar::kGroupBorder);
    QTest::mouseClick(group->CaptionBand(), Qt::LeftButton);
    QVERIFY(group->IsOpen());
    // Reopening restores the full 167-pixel height.
    QCOMPARE(group->height(), 167);
    QVERIFY(ui.driveList->isVisible());
  }

  void DriveListShowsTheVolumeTable() {
    const auto window = MakeWindow(
        {MakeVolume("/", "System"), MakeVolume("/media/usb"), MakeVolume("/mnt/b", "Data")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QCOMPARE(ui.driveList->count(), 3);
    QCOMPARE(ui.driveList->item(0)->text(), QString("System (/)"));
    // A volume with no name shows a leading space and then its mount point.
    QCOMPARE(ui.driveList->item(1)->text(), QString(" (/media/usb)"));
    QCOMPARE(ui.driveList->item(2)->text(), QString("Data (/mnt/b)"));
  }

  // A disk plugged in while the window is open appears, one taken out goes; the lines selected
  // stay selected, and the folder lines stay.
  void TheDriveListFollowsMounts() {
    FileTree tree;
    auto volumes = std::make_shared<std::vector<Volume>>(
        std::vector<Volume>{MakeVolume("/", "System"), MakeVolume("/home")});
    std::function<void()> mountsChanged;
    MainWindowSetup setup;
    setup.drives = [volumes] { return *volumes; };
    // The hook hands back the window's callback, so the test can simulate a change in the mounts
    // by calling it.
    setup.watchMounts = [&mountsChanged](QObject*, std::function<void()> changed) {
      mountsChanged = std::move(changed);
    };
    const auto window = MakeWindow({}, std::move(setup));
    QVERIFY(window);
    // Proves that the window registered for mount changes during construction.
    QVERIFY(mountsChanged);
    const auto& ui = AllParts(*window);
    // The folder line comes after the two volumes, at index 2.
    window->AddFolders({tree.RootBytes()});
    const QString folderLine = ui.driveList->item(2)->text();
    ui.driveList->item(0)->setSelected(true);

    // The new volume is inserted between the existing two. The lines follow the volumes' order,
    // with folder lines after all volumes.
    volumes->insert(volumes->begin() + 1, MakeVolume("/media/stick", "Stick"));
    mountsChanged();
    const auto lines = [&ui] {
      QStringList texts;
      for (int line = 0; line < ui.driveList->count(); ++line) {
        texts << ui.driveList->item(line)->text() +
                     (ui.driveList->item(line)->isSelected() ? " *" : "");
      }
      return texts;
    };
    // The volume and the folder keep their selection, the new disk arrives unselected, and Start
    // stays on.
    QCOMPARE(lines(),
             (QStringList{"System (/) *", "Stick (/media/stick)", " (/home)", folderLine + " *"}));
    QVERIFY(ui.startItem->isEnabled());

    // The selected volume disappears, but the folder's selection survives.
    volumes->erase(volumes->begin());
    mountsChanged();
    QCOMPARE(lines(), (QStringList{"Stick (/media/stick)", " (/home)", folderLine + " *"}));
  }

  // Its size and the selected lines come back in the next run of the program.
  void TheWindowRemembersItsSizeAndSelection() {
    FileTree tree;
    auto kept = std::make_shared<WindowMemory>();
    MainWindowSetup setup;
    // Receives what the window keeps about itself when it closes.
    setup.keepWindow = [kept](const WindowMemory& memory) { *kept = memory; };
    auto first = MakeWindow({MakeVolume("/"), MakeVolume("/home")}, setup);
    QVERIFY(first);
    first->AddFolders({tree.RootBytes()});
    first->parts().driveList->item(1)->setSelected(true);
    const QSize size = first->size() + QSize(60, 40);
    first->resize(size);
    // Closing shows the reminder dialog, and CountDownAndClose dismisses it so that close() can
    // return.
    const auto reminded = WhenModalAppears<DonationReminder>(CountDownAndClose);
    QVERIFY(first->close());
    QVERIFY(*reminded);
    // The selection is kept as paths, volumes and folders alike, not as row numbers.
    QCOMPARE(kept->selected, (std::vector<std::string>{"/home", tree.RootBytes()}));

    // The hook is cleared so that the second window has nowhere to write, and `kept` stays as the
    // first window left it.
    setup.keepWindow = {};
    setup.recallWindow = [kept] { return *kept; };
    const auto second = MakeWindow({MakeVolume("/"), MakeVolume("/home")}, setup);
    QVERIFY(second);
    QTRY_COMPARE(second->size(), size);
    const QListWidget& list = *second->parts().driveList;
    QCOMPARE(list.count(), 2);  // the folder line is kept apart, by the settings
    QVERIFY(!list.item(0)->isSelected());
    // Only "/home" comes back selected. Since a line is selected, Start is enabled at once.
    QVERIFY(list.item(1)->isSelected());
    QVERIFY(second->parts().startItem->isEnabled());
  }

  void IdleStateAfterStartUp() {
    const auto window = MakeWindow({MakeVolume("/"), MakeVolume("/home")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QCOMPARE(ControlStates(*window), kIdleNothingSelected);
    QCOMPARE(ui.filesScannedItem->Caption(), QString("Files Scanned:"));
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found:"));
    for (QCheckBox* box : {ui.skipHiddenBox, ui.skipSystemBox, ui.skipExeBox, ui.skipDllBox,
                           ui.exeOnlyBox, ui.dotFilesBox}) {
      QVERIFY(!box->isChecked());
    }
    QVERIFY(!window->IsScanning());
    QCOMPARE(ui.driveList->selectedItems().size(), 0);
  }

  void StartFollowsTheDriveSelection() {
    const auto window = MakeWindow({MakeVolume("/"), MakeVolume("/home")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    GroupBarItem* start = ui.startItem;
    const QRect firstLine = ui.driveList->visualItemRect(ui.driveList->item(0));
    // A plain click selects the first line, and a Control-click on the same line deselects it,
    // which turns Start off again.
    QTest::mouseClick(ui.driveList->viewport(), Qt::LeftButton, {}, firstLine.center());
    QVERIFY(start->isEnabled());
    QTest::mouseClick(ui.driveList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      firstLine.center());
    QVERIFY(!start->isEnabled());

    // Select All takes every line, here both volumes.
    ClickItem(ui.selectAllItem);
    QCOMPARE(ui.driveList->selectedItems().size(), 2);
    QVERIFY(start->isEnabled());
  }

  void SelectAllOnAnEmptyDriveList() {
    const auto window = MakeWindow();
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // With no lines to select, Start stays off.
    ClickItem(ui.selectAllItem);
    QVERIFY(!ui.startItem->isEnabled());
  }

  void ItemsWithoutActionOrDisabledDoNotReact() {
    FileTree tree;
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    // The three clicks reach a disabled item, a progress caption and a heading. None of them may
    // start a run.
    ClickItem(ui.startItem);             // disabled: no drive selected
    ClickItem(ui.filesScannedItem);      // a progress caption
    ClickItem(ui.drivesGroup->Item(0));  // a heading
    QVERIFY(!window->IsScanning());
    // A 200 ms wait with no RunEnded signal shows that no run was started by any of the clicks.
    QVERIFY(!ended.wait(200));
    QVERIFY(!ui.filesScannedItem->HasAction());
    // Only an item that is enabled and has an action shows the pointing hand. The disabled Start
    // item shows the arrow.
    QCOMPARE(ui.filesScannedItem->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ui.startItem->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ui.exitItem->cursor().shape(), Qt::PointingHandCursor);
  }

  // From the keyboard: Tab reaches the items that act, never a caption, and Space runs the item
  // that has the focus.
  void TabReachesTheCommandBarsItemsAndSpaceRunsThem() {
    const auto window = MakeWindow({MakeVolume("/"), MakeVolume("/home")});
    QVERIFY(window);
    window->activateWindow();
    // Keyboard focus moves by Tab only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const auto& ui = AllParts(*window);
    ui.driveList->setFocus();
    QList<QWidget*> reached;
    // Tabs at most 60 times, so the loop ends even if Select All is never reached, and the check
    // that follows then fails.
    for (int tab = 0; tab < 60 && !ui.selectAllItem->hasFocus(); ++tab) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached << QApplication::focusWidget();
    }
    QVERIFY(ui.selectAllItem->hasFocus());
    QVERIFY(!reached.contains(ui.filesScannedItem));
    QVERIFY(!reached.contains(ui.drivesGroup->Item(0)));
    // Space on the item that has focus runs it, selecting both volumes.
    QTest::keyClick(ui.selectAllItem, Qt::Key_Space);
    QCOMPARE(ui.driveList->selectedItems().size(), 2);
  }

  void OptionBoxesExcludeEachOther_data() {
    // Each row's clicks name boxes in order. For example, "unchecking a skip" checks exe, checks
    // dll, then unchecks exe, leaving only skip dll on.
    QTest::addColumn<QStringList>("clicks");
    // Checked states of skip hidden, skip system, skip exe, skip dll, exe only.
    QTest::addColumn<QList<bool>>("checked");
    using L = QList<bool>;
    QTest::newRow("exe only clears both skips")
        << QStringList{"exe", "dll", "only"} << L{false, false, false, false, true};
    QTest::newRow("skip dll clears exe only")
        << QStringList{"only", "dll"} << L{false, false, false, true, false};
    QTest::newRow("skip exe clears exe only")
        << QStringList{"only", "exe"} << L{false, false, true, false, false};
    QTest::newRow("both skips together")
        << QStringList{"exe", "dll"} << L{false, false, true, true, false};
    QTest::newRow("unchecking exe only")
        << QStringList{"only", "only"} << L{false, false, false, false, false};
    QTest::newRow("unchecking a skip")
        << QStringList{"exe", "dll", "exe"} << L{false, false, false, true, false};
    QTest::newRow("hidden and system stand apart")
        << QStringList{"only", "hidden", "system", "exe", "hidden"}
        << L{false, true, true, false, false};
  }
  void OptionBoxesExcludeEachOther() {
    QFETCH(QStringList, clicks);
    QFETCH(QList<bool>, checked);
    const auto window = MakeWindow();
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    const QMap<QString, QCheckBox*> boxes{{"hidden", ui.skipHiddenBox},
                                          {"system", ui.skipSystemBox},
                                          {"exe", ui.skipExeBox},
                                          {"dll", ui.skipDllBox},
                                          {"only", ui.exeOnlyBox}};
    for (const QString& name : clicks) {
      QCheckBox* box = boxes.value(name);
      // Clicks the box's centre, the way a user would, so that the box's own toggling and the
      // rules between boxes both run.
      QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    }
    const QList<bool> actual{ui.skipHiddenBox->isChecked(), ui.skipSystemBox->isChecked(),
                             ui.skipExeBox->isChecked(), ui.skipDllBox->isChecked(),
                             ui.exeOnlyBox->isChecked()};
    QCOMPARE(actual, checked);
  }

  // Left out unless the box is checked, which is kept for the next start; the desktop's trash
  // is never entered.
  void DotFilesOnRequestAndNeverTheTrash() {
    FileTree tree;
    for (const char* folder : {"a", "b"}) {
      tree.File(QString("%1/.bashrc").arg(folder), "dot");
      tree.File(QString("%1/.config/app.conf").arg(folder), "conf");
      tree.File(QString("%1/plain.txt").arg(folder), "plain");
    }
    // A third plain.txt sits in the trash under the data folder. If the trash were walked, the
    // plain.txt group would show 3 copies instead of 2.
    tree.File("data/Trash/files/plain.txt", "plain");
    // Points the data home at the tree's "data" folder, so its Trash is the desktop's trash for
    // this window.
    const DataHome dataHome(tree.Root() + "/data");
    // Stands in for the options store, and outlives both windows built from this setup.
    const auto kept = std::make_shared<QMap<QString, bool>>();
    MainWindowSetup setup;
    setup.drives = [volumes = std::vector<Volume>{MakeVolume(tree.RootBytes())}] {
      return volumes;
    };
    setup.recallFolders = [] { return std::vector<std::string>{}; };
    setup.keepFolders = [](const std::vector<std::string>&) {};
    const auto key = [](std::string_view name) {
      return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    };
    // Missing names answer with the default the window passes in, so a fresh map leaves every box
    // at its default.
    setup.recallOption = [kept, key](std::string_view name, bool unset) {
      return kept->value(key(name), unset);
    };
    setup.keepOption = [kept, key](std::string_view name, bool checked) {
      kept->insert(key(name), checked);
    };
    const auto window = std::make_unique<MainWindow>(setup);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto& ui = AllParts(*window);
    QCOMPARE(ui.dotFilesBox->toolTip(),
             QString("Also scan files and folders whose names begin with a dot"));
    // Rows are joined with spaces and sorted, so the comparison does not depend on the order of
    // the walk.
    const auto groups = [&] {
      QStringList rows;
      for (int row = 0; row < ui.groupList->model()->rowCount(); ++row) {
        rows << RowTexts(*ui.groupList, row).join(u' ');
      }
      rows.sort();
      return rows;
    };

    window->SelectAllDrives();
    QVERIFY(!ui.dotFilesBox->isChecked());
    QVERIFY(ScanAndWait(*window));
    // Only the plain files are grouped: 5 bytes, 2 copies. Dot files and dot folders are skipped.
    QCOMPARE(groups(), QStringList{"plain.txt 5 2"});

    // Checking the box stores "dotFiles" at once, before any scan or close.
    QTest::mouseClick(ui.dotFilesBox, Qt::LeftButton, {}, ui.dotFilesBox->rect().center());
    QCOMPARE(kept->value("dotFiles"), true);
    QVERIFY(ScanAndWait(*window));
    // With dot names included, ".bashrc" (3 bytes) and "app.conf" (4 bytes, inside the dot folder)
    // form groups as well.
    QCOMPARE(groups(), (QStringList{".bashrc 3 2", "app.conf 4 2", "plain.txt 5 2"}));

    // A second window built from the same setup reads the stored option and starts with the box
    // checked.
    const MainWindow next(setup);
    QVERIFY(next.parts().dotFilesBox->isChecked());
  }

  void ScansTheSelectedVolumesFromTheWindow() {
    FileTree tree;
    BuildSmallTree(tree);
    FileTree other;
    // The second volume is never selected, so its extra copy must not appear in any group.
    other.File("a.txt", "alpha");  // would make a third copy if this volume were walked
    const auto window = MakeWindow({MakeVolume(tree.RootBytes()), MakeVolume(other.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    const QRect firstLine = ui.driveList->visualItemRect(ui.driveList->item(0));
    QTest::mouseClick(ui.driveList->viewport(), Qt::LeftButton, {}, firstLine.center());

    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    ClickItem(ui.startItem);
    // Right after Start, the controls switch to the run state, the wait cursor is shown and both
    // counters read 0.
    QCOMPARE(ControlStates(*window), kScanningState);
    QVERIFY(window->IsScanning());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(ui.filesScannedItem->Caption(), QString("Files Scanned: 0"));
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 0"));
    QVERIFY(ended.wait(20000));

    // The small tree holds six files, forming two groups of copies.
    QCOMPARE(ui.filesScannedItem->Caption(), QString("Files Scanned: 6"));
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 2"));
    QCOMPARE(ui.groupList->model()->rowCount(), 2);
    // Which of a.txt and A.TXT the walk met first, and so the order of the groups, is the
    // listing's; compare the rows by size.
    QList<QStringList> rows{RowTexts(*ui.groupList, 0), RowTexts(*ui.groupList, 1)};
    // Sorting by the size column puts the 5-byte group first and the 1234-byte group second.
    std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
      return a[1].toInt() < b[1].toInt();
    });
    QCOMPARE(rows[0][0].toLower(), QString("a.txt"));
    QCOMPARE(rows[0].mid(1), (QStringList{"5", "2"}));
    QCOMPARE(rows[1], (QStringList{"b.bin", "1234", "3"}));
    // No group row is selected after the run, so the location list stays empty.
    QCOMPARE(ui.locationList->model()->rowCount(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(!window->IsScanning());
    // The drive stays selected, so Start is ready again; the result commands wait for a row.
    QCOMPARE(ControlStates(*window), (QList<bool>{true, true, false, true, true, false, false, true,
                                                  true, true, true, true}));
  }

  void SelectionsEnableTheResultCommands() {
    FileTree tree;
    BuildSmallTree(tree);
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    QVERIFY(!ui.showContentButton->isEnabled());

    // Selecting a group fills the location list and enables Show Content. Delete still waits for a
    // location row.
    ClickRow(*ui.groupList, 0);
    QVERIFY(ui.showContentButton->isEnabled());
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.locationList->model()->rowCount() >= 2);

    ClickRow(*ui.locationList, 1);
    QVERIFY(ui.deleteButton->isEnabled());
    // Control-clicking the same location deselects it, so Delete goes off again.
    ClickRow(*ui.locationList, 1, Qt::ControlModifier);
    QVERIFY(!ui.deleteButton->isEnabled());

    // Deselecting the group empties the location list and turns Show Content off.
    ClickRow(*ui.groupList, 0, Qt::ControlModifier);
    QVERIFY(!ui.showContentButton->isEnabled());
    QCOMPARE(ui.locationList->model()->rowCount(), 0);
  }

  void SecondRunEmptiesTheListsFirst() {
    FileTree tree;
    BuildSmallTree(tree);
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    ClickRow(*ui.groupList, 0);
    QVERIFY(ui.locationList->model()->rowCount() > 0);

    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    window->StartScanning();
    // Both lists are emptied as soon as the run starts, before it ends.
    QCOMPARE(ui.groupList->model()->rowCount(), 0);
    QCOMPARE(ui.locationList->model()->rowCount(), 0);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ui.groupList->model()->rowCount(), 2);
    // The new results arrive with no group selected.
    QVERIFY(!ui.showContentButton->isEnabled());
  }

  // A volume that is gone stands for anything a scan cannot read: it fails for root too.
  void ARunThatCouldNotReadEverythingSaysSoUntilTheNextRun() {
    FileTree tree;
    BuildSmallTree(tree);
    // The path is never created, so the scan fails to read this volume whatever the user's rights.
    const std::string gone = tree.PathBytes(QStringLiteral("unplugged"));
    const auto window = MakeWindow({MakeVolume(tree.RootBytes()), MakeVolume(gone)});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // Before any run, the item is blank and does nothing when clicked.
    QCOMPARE(ui.notReadItem->Caption(), QString());
    QVERIFY(!ui.notReadItem->HasAction());

    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 2);
    QCOMPARE(ui.notReadItem->Caption(), QString("Not Read: 1"));
    QCOMPARE(ui.notReadItem->toolTip(),
             QString("Could not read 1 folder; their copies may be missing from the groups.\n"
                     "Click to see which."));
    QString details;
    const auto shown = WhenModalAppears<QMessageBox>([&](QMessageBox& box) {
      details = box.text();
      box.accept();
    });
    // The click opens a box that repeats the summary and then lists each path with its reason.
    ClickItem(ui.notReadItem);
    QVERIFY(*shown);
    QCOMPARE(details,
             QString::fromStdString(
                 "Could not read 1 folder; their copies may be missing from the groups.\n\n" +
                 gone + ": No such file or directory"));

    // With the missing volume deselected, the next run reads everything and the item returns to
    // blank.
    ui.driveList->item(1)->setSelected(false);
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.notReadItem->Caption(), QString());
    QCOMPARE(ui.notReadItem->toolTip(), QString());
    QVERIFY(!ui.notReadItem->HasAction());
  }

  void StopEndsARunOfALargeTreePromptly() {
    // Large enough that the walk cannot be over before the click on Stop arrives.
    FileTree tree;
    // 1000 folders of 8 files each make 8000 files, which the run cannot finish before Stop is
    // handled.
    const int folders = 1000;
    const int filesPerFolder = 8;
    for (int folder = 0; folder < folders; ++folder) {
      for (int file = 0; file < filesPerFolder; ++file) {
        tree.File(QString("d%1/f%2.dat").arg(folder).arg(file), QByteArray::number(file));
      }
    }
    const int totalFiles = folders * filesPerFolder;
    FileTree second;
    second.File("never.dat", "x");
    const auto window = MakeWindow({MakeVolume(tree.RootBytes()), MakeVolume(second.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();

    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    window->StartScanning();
    // Stop is clicked straight after the start, while the run is still going.
    ClickItem(ui.stopItem);
    // Stop does not change the controls; the end of the run does.
    QCOMPARE(ControlStates(*window), kScanningState);
    QVERIFY(ended.wait(20000));

    const int scanned = window->Engine().FilesScanned();
    // If the check fails, the message shows how many files were scanned.
    QVERIFY2(scanned < totalFiles, qPrintable(QString::number(scanned)));
    // After a stopped run, the captions and the group list still agree with the engine's own
    // counts.
    QCOMPARE(ui.filesScannedItem->Caption(), QString("Files Scanned: %1").arg(scanned));
    QCOMPARE(ui.filesFoundItem->Caption(),
             QString("Files Found: %1").arg(window->Engine().FilesFound()));
    QCOMPARE(ui.groupList->model()->rowCount(),
             static_cast<int>(window->Engine().Groups().Count()));
    QVERIFY(!window->IsScanning());
    QVERIFY(ui.startItem->isEnabled());

    // Until the next run, the lists say that they hold only part of the results.
    QVERIFY(ui.stoppedNote->isVisible());
    // The note's text depends on the view shown: one wording for the file groups and another for
    // the folder view.
    QVERIFY(ui.stoppedNote->text().startsWith("Scan stopped: the groups found so far"));
    window->ShowView(window->Folders());
    QVERIFY(ui.stoppedNote->text().startsWith("Scan stopped: folders are compared only once"));
    window->ShowView(window->Files());
    // A complete run on the small volume alone hides the note again.
    ui.driveList->clearSelection();
    ui.driveList->item(1)->setSelected(true);
    QVERIFY(ScanAndWait(*window));
    QVERIFY(!ui.stoppedNote->isVisible());
  }

  void CloseIsRefusedDuringARun() {
    FileTree tree;
    for (int folder = 0; folder < 200; ++folder) tree.File(QString("d%1/x.dat").arg(folder), "x");
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    window->SelectAllDrives();

    QSignalSpy ended(window.get(), &MainWindow::RunEnded);
    window->StartScanning();
    // A close during a run is refused, and the window stays shown while the run goes on.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QVERIFY(window->IsScanning());
    QVERIFY(ended.wait(20000));
    // The refused close did not cut the run short: all 200 files were scanned.
    QCOMPARE(window->parts().filesScannedItem->Caption(), QString("Files Scanned: 200"));
    // Once the run is over, closing succeeds and shows the reminder first.
    const auto reminded = WhenModalAppears<DonationReminder>(CountDownAndClose);
    QVERIFY(window->close());
    QVERIFY(*reminded);
  }

  void FirstColumnsFillTheWidth() {
    const auto window = MakeWindow({MakeVolume("/")});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    // Column 0 must take whatever width columns 1 and 2 and a vertical scroll bar leave. The label
    // passed in names the moment that failed.
    const auto check = [&](const char* when) {
      const int scrollBar =
          window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui.groupList);
      QHeaderView* groups = ui.groupList->horizontalHeader();
      QHeaderView* locations = ui.locationList->horizontalHeader();
      QVERIFY2(groups->sectionSize(0) == ui.groupList->contentsRect().width() -
                                             groups->sectionSize(1) - groups->sectionSize(2) -
                                             scrollBar,
               when);
      QVERIFY2(locations->sectionSize(0) == ui.locationList->contentsRect().width() -
                                                locations->sectionSize(1) -
                                                locations->sectionSize(2) - scrollBar,
               when);
    };
    check("first showing");
    // Columns 1 and 2 of the group list start at 70 and 50 pixels, and column 1 of the location
    // list at 130.
    QCOMPARE(ui.groupList->horizontalHeader()->sectionSize(1), 70);
    QCOMPARE(ui.groupList->horizontalHeader()->sectionSize(2), 50);
    QCOMPARE(ui.locationList->horizontalHeader()->sectionSize(1), 130);
    window->resize(1000, 700);
    QTRY_COMPARE(window->width(), 1000);
    check("wider");

    // A column dragged by the user counts from the next resize on.
    ui.groupList->horizontalHeader()->resizeSection(1, 100);
    window->resize(900, 700);
    QTRY_COMPARE(window->width(), 900);
    check("after a drag");
    QCOMPARE(ui.groupList->horizontalHeader()->sectionSize(1), 100);
  }

  void CannotShrinkBelowTheMinimumFrame() {
    const auto window = MakeWindow();
    QVERIFY(window);
    // The offscreen platform draws no frame, so the window keeps assuming the designed one:
    // 8 pixels on either side and 36 in all above and below the client area.
    // The first design's 554 pixels grow by 20 for each added row of the command bar: the
    // scanner rows "Prints Reused:", "Files Read:" and "Data Read:", the option rows "Any file
    // name:", "Include dot files:" and "Remember prints:", and "Save List..." and
    // "Forget Prints...".
    QCOMPARE(window->minimumSize(), QSize(754, 714));
    // A smaller size is clamped back to the minimum.
    window->resize(300, 200);
    QTRY_COMPARE(window->size(), QSize(754, 714));
  }
};

// Creates the application and runs every private slot of MainWindowTest in turn.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
