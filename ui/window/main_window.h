#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/scan_engine.h"
#include "ui/cleanup/background_cleanup.h"
#include "ui/cleanup/cleanup_controller.h"
#include "ui/window/background_scan.h"
#include "ui/window/main_window_setup.h"
#include "ui/window/scan_option_rows.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QSessionManager;
class QToolButton;

namespace corvane {

class DriveLines;
class FilesView;
class FoldersView;
class GradientPanel;
class GroupBar;
class GroupBarGroup;
class GroupBarItem;
class ResultView;

// The main window: title band, the result views with their strips and the view switch, and the
// command bar with the drive list, the scan commands and the scan options. It passes the
// commands on results to the view shown. It owns the duplicate index through its scan engine.
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // "Scanner" rows beyond "Files Found:": what the print store saved, and what was read.
  static constexpr int kAddedScanRows = 3;
  // "Scanner Options" rows beyond the first five; the window grows by each, so that the command
  // bar keeps its whole height.
  static constexpr int kAddedOptionRows = 3;
  // "Misc" rows beyond "Exit": "Save List..." and "Forget Prints...".
  static constexpr int kAddedMiscRows = 2;
  static constexpr int kOptionRowHeight = ScanOptionRows::kRowHeight;
  static constexpr int kAddedHeight =
      (kAddedScanRows + kAddedOptionRows + kAddedMiscRows) * kOptionRowHeight;
  static constexpr QSize kDesignedClientSize{754, 554 + kAddedHeight};
  static constexpr QSize kMinimumFrameSize{770, 590 + kAddedHeight};

  // The window's widgets and command-bar items, with the boxes of "Scanner Options", for tests and
  // timing tools to reach; the window alone changes them.
  struct Parts : ScanOptionBoxes {
    GradientPanel* titleBand = nullptr;
    QLabel* titlePicture = nullptr;
    QLabel* titleLabel = nullptr;

    QWidget* resultArea = nullptr;        // the views' lists and the strips under them
    QLabel* stoppedNote = nullptr;        // over the lists from a stopped run until the next run
    GradientPanel* groupStrip = nullptr;  // under the upper list
    QToolButton* showContentButton = nullptr;
    QToolButton* cleanUpButton = nullptr;
    GradientPanel* locationStrip = nullptr;  // under the lower list
    QToolButton* deleteButton = nullptr;
    // The upper lists' context menu, with the command bar's "Save List...".
    QMenu* groupMenu = nullptr;
    QAction* saveListAction = nullptr;
    // The switch of the result views, on the strip under the upper list.
    QToolButton* filesViewButton = nullptr;
    QToolButton* foldersViewButton = nullptr;

    GroupBar* commandBar = nullptr;
    GroupBarGroup* drivesGroup = nullptr;
    QListWidget* driveList = nullptr;
    GroupBarItem* selectAllItem = nullptr;
    GroupBarItem* addFolderItem = nullptr;
    QAction* addFolderAction = nullptr;     // in the drive list's context menu
    QAction* removeFolderAction = nullptr;  // in the context menu, and the Delete key
    GroupBarGroup* scanGroup = nullptr;
    GroupBarItem* startItem = nullptr;
    GroupBarItem* stopItem = nullptr;
    GroupBarItem* notReadItem = nullptr;  // blank unless the last run could not read everything
    GroupBarItem* filesScannedItem = nullptr;
    GroupBarItem* filesFoundItem = nullptr;
    GroupBarItem* printsReusedItem = nullptr;  // a warning when the print store failed
    GroupBarItem* filesReadItem = nullptr;
    GroupBarItem* dataReadItem = nullptr;
    GroupBarGroup* optionsGroup = nullptr;
    GroupBarGroup* miscGroup = nullptr;
    GroupBarItem* saveListItem = nullptr;  // as the group list's "Save List..."
    GroupBarItem* forgetPrintsItem = nullptr;
    GroupBarItem* exitItem = nullptr;
  };

  explicit MainWindow(MainWindowSetup setup = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  const Parts& parts() const { return parts_; }
  FilesView& Files() { return *files_; }
  const FilesView& Files() const { return *files_; }
  FoldersView& Folders() { return *folders_; }
  const FoldersView& Folders() const { return *folders_; }
  bool IsScanning() const { return scanning_; }
  const ScanEngine& Engine() const { return engine_; }
  // Waits for the print store's last write of the last run: its results are shown before it ends.
  void WaitForStoreWrite() { scan_.Wait(); }
  bool IsCleaningUp() const { return cleanup_.Running(); }
  BackgroundCleanup& Cleanup() { return cleanup_.Worker(); }

  void UpdateGui();
  void SelectAllDrives();
  // Asks the folder chooser for a folder and adds it.
  void AddFolder();
  // Adds folders to the drive list (or finds their lines) and selects just their lines; a path
  // that cannot be scanned is refused, with a message that names it.
  void AddFolders(const std::vector<std::string>& paths);
  // Removes the selected folder lines; volume lines stay.
  void RemoveSelectedFolders();
  void StartScanning();
  void StopScanning();
  void ShowProgress(int filesScanned, int filesFound);
  // Shows `view` in place of the one shown; refused while a worker holds the index.
  void ShowView(ResultView& view);
  // The commands of the strips and the command bar, passed to the view shown.
  void ShowContent();
  void DeleteSelected();
  void CleanUp();
  void SaveList();
  // Empties the print store, after asking; refused during a run, which writes to it.
  void ForgetRememberedPrints();
  // Whether the window may close. When it may, the groups have been freed and the donation
  // reminder has been shown; during a run, or while the reminder is up, it may not.
  bool PrepareToClose();

 signals:
  // The run has wound up: final counts shown, groups listed, controls idle.
  void RunEnded();
  // A clean-up has ended: lists refilled, controls idle; its report comes next.
  void CleanupEnded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceOnScreen();
  void ShowVersion();
  void ApplyMinimumSize();
  void FitFirstColumns();
  void BuildTitleBand();
  void BuildResultArea();
  void BuildStrips();
  void BuildViews();
  void BuildViewSwitch();
  void BuildCommandBar();
  void BuildDrivesGroup();
  void BuildScanGroup();
  void BuildOptionsGroup();
  void BuildMiscGroup();
  void ScanFinished();
  // Over the lists while they hold what a stopped run found: the shown view's words for it.
  void ShowStoppedNote();
  // A volume was mounted or unmounted: the drive list follows.
  void FollowMounts();
  void RestoreWindowMemory();
  void KeepWindowMemory();
  // The Scanner group's note of what the last run could not read; blank when it read everything.
  void ShowUnread();
  void ShowUnreadDetails();
  // The Scanner group's rows of what the print store saved the run, and the warning on the
  // first of them when the store could not be used.
  void ShowStoreUse();
  void ShowStoreWarning();
  void NoteStoreWarning(const QString& warning);
  // A view changed the index itself: the counts and the other views follow.
  void FollowIndexChange(const ResultView& changer);
  void CleanupStarting();
  void CleanupFinished();
  void FreeGroups();
  void ShowReminder();
  // The desktop session is ending: the same question as a close.
  void AnswerSessionEnd(QSessionManager& manager);
  // Whether a worker holds the index (a run or a clean-up), so that nothing else may touch it.
  bool IndexBusy() const { return scanning_ || cleanup_.Running(); }
  std::array<ResultView*, 2> Views() const;

  MainWindowSetup setup_;
  Parts parts_;
  std::unique_ptr<DriveLines> driveLines_;
  std::unique_ptr<ScanOptionRows> optionRows_;
  bool scanning_ = false;
  bool stopped_ = false;  // the last run was stopped: its results are partial
  bool reminderShown_ = false;
  // Why the print store could not be used by the last run; empty when it could.
  QString storeWarning_;
  ScanEngine engine_;
  // Declared after the engine: it stops and joins the worker before the engine goes.
  BackgroundScan scan_{engine_};
  // Declared after the engine too: it cancels and joins its worker before the engine goes.
  CleanupController cleanup_{engine_, setup_, this};
  // Owned by the window as its children; the view shown is `shown_`.
  FilesView* files_ = nullptr;
  FoldersView* folders_ = nullptr;
  ResultView* shown_ = nullptr;
  QSize frameExtent_;
  // Where "Add Folder..." and "Save List..." open: home, then where the user last was.
  QString addFolderStart_;
  QString saveListStart_;
};

}  // namespace corvane
