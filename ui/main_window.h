#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/copy_removal.h"
#include "engine/folder_copies.h"
#include "engine/scan_engine.h"
#include "engine/scan_root_list.h"
#include "engine/volume_table.h"
#include "ui/background_cleanup.h"
#include "ui/background_scan.h"
#include "ui/folder_memory.h"
#include "ui/list_file.h"
#include "ui/removal_report.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QSessionManager;
class QTableView;
class QToolButton;
class QUrl;

namespace corvane {

class CleanupProgressWindow;
class GradientPanel;
class GroupBar;
class GroupBarGroup;
class GroupBarItem;
class FolderListModel;
class FolderSetListModel;
class GroupListModel;
class LocationListModel;

// Where the window takes what it shows at start; tests give their own.
struct MainWindowSetup {
  std::function<std::string(std::string_view key)> version;  // the version strings
  std::function<std::vector<Volume>()> drives;               // the volume table
  // The folder lines kept from the last run (nothing on the first start), and where changes to
  // them are kept: the user's settings.
  std::function<std::optional<std::vector<std::string>>()> recallFolders;
  std::function<void(const std::vector<std::string>&)> keepFolders;
  // The folders a clean-up never touches, kept with the folder lines.
  std::function<std::vector<std::string>()> recallProtectedFolders;
  std::function<void(const std::vector<std::string>&)> keepProtectedFolders;
  // The rule kept from the last run, and where a change of the "Any file name:" box is kept.
  std::function<RememberedRule()> recallRule;
  std::function<void(const RememberedRule&)> rememberRule;
  // The desktop's folder chooser; an empty path when the user cancels.
  std::function<std::string(QWidget* parent)> chooseFolder;
  // The desktop's file manager, opened on a folder; false when it could not be started.
  std::function<bool(const QUrl& folder)> openFolder;
  // The desktop's save dialog for the list of groups; nothing when the user cancels.
  std::function<std::optional<ListFile>(QWidget* parent)> chooseListFile;
  // The option boxes kept between runs of the program, by name, and where changes to them go.
  // A box never changed is as `unset`.
  std::function<bool(std::string_view name, bool unset)> recallOption;
  std::function<void(std::string_view name, bool checked)> keepOption;
};

// The main window: title band, result lists, and the command bar with the drive list, the scan
// commands and the scan options. It owns the duplicate index through its scan engine.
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
  static constexpr int kOptionRowHeight = 20;
  static constexpr int kAddedHeight =
      (kAddedScanRows + kAddedOptionRows + kAddedMiscRows) * kOptionRowHeight;
  static constexpr QSize kDesignedClientSize{754, 554 + kAddedHeight};
  static constexpr QSize kMinimumFrameSize{770, 590 + kAddedHeight};

  // The window's widgets and command-bar items, for tests and timing tools to reach; the window
  // alone changes them.
  struct Parts {
    GradientPanel* titleBand = nullptr;
    QLabel* titlePicture = nullptr;
    QLabel* titleLabel = nullptr;

    QWidget* resultArea = nullptr;
    QTableView* groupList = nullptr;
    GradientPanel* groupStrip = nullptr;  // under the group list
    QToolButton* showContentButton = nullptr;
    QToolButton* cleanUpButton = nullptr;
    QTableView* locationList = nullptr;
    GradientPanel* locationStrip = nullptr;  // under the location list
    QToolButton* deleteButton = nullptr;
    QMenu* locationMenu = nullptr;  // the location list's context menu
    QAction* showCopyContentAction = nullptr;
    QAction* openFolderAction = nullptr;
    QAction* copyPathAction = nullptr;
    QAction* moveToTrashAction = nullptr;
    QMenu* groupMenu = nullptr;  // the group list's context menu
    QAction* saveListAction = nullptr;
    // The switch of the result lists between the groups of files and the sets of folders that
    // are copies, on the strip under the group list.
    QToolButton* filesViewButton = nullptr;
    QToolButton* foldersViewButton = nullptr;
    // In the Folders view, in place of the group and location lists.
    QTableView* folderSetList = nullptr;
    QTableView* folderList = nullptr;
    QMenu* folderMenu = nullptr;  // the folder list's context menu
    QAction* openFolderOfSetAction = nullptr;
    QAction* copyFolderPathAction = nullptr;
    QAction* moveFoldersToTrashAction = nullptr;
    QAction* linkFoldersAction = nullptr;  // "Replace by Hard Links"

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
    QCheckBox* skipHiddenBox = nullptr;
    QCheckBox* skipSystemBox = nullptr;
    QCheckBox* skipExeBox = nullptr;
    QCheckBox* skipDllBox = nullptr;
    QCheckBox* exeOnlyBox = nullptr;
    QCheckBox* anyNameBox = nullptr;
    QCheckBox* dotFilesBox = nullptr;
    QCheckBox* rememberPrintsBox = nullptr;
    GroupBarGroup* miscGroup = nullptr;
    GroupBarItem* saveListItem = nullptr;  // as the group list's "Save List..."
    GroupBarItem* forgetPrintsItem = nullptr;
    GroupBarItem* exitItem = nullptr;
  };

  explicit MainWindow(MainWindowSetup setup = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  const Parts& parts() const { return parts_; }
  bool IsScanning() const { return scanning_; }
  const ScanEngine& Engine() const { return engine_; }
  bool IsCleaningUp() const { return cleaningUp_; }
  BackgroundCleanup& Cleanup() { return cleanup_; }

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
  // Shows the groups of the index in the group list, none selected.
  void FillList();
  // Opens the copy selected in the location list, when exactly one is, in the file content window;
  // else the first copy of the first selected group.
  void ShowContent();
  // Deletes the copies selected in the location list, after asking.
  void DeleteSelectedCopies();
  // Opens the copy of location row `row` in the file content window.
  void ShowCopyContent(int row);
  // Opens the folder of the copy of location row `row` in the desktop's file manager.
  void OpenContainingFolder(int row);
  // Puts the full paths of the selected copies on the clipboard.
  void CopySelectedPaths();
  // Moves the copies selected in the location list to the trash, after asking.
  void MoveSelectedCopiesToTrash();
  // Writes every group, or in the Folders view every set of folders, to a file that the user
  // chooses.
  void SaveList();
  // Switches the result lists to the groups of files, or to the sets of folders that are copies.
  void ShowFiles();
  void ShowFolders();
  bool FoldersShown() const { return foldersShown_; }
  const std::vector<FolderCopySet>& FolderSets() const { return folderSets_; }
  // Opens the folder of row `row` of the folder list in the desktop's file manager.
  void OpenFolderOfRow(int row);
  // Puts the full paths of the selected folders on the clipboard.
  void CopySelectedFolderPaths();
  // After asking, cleans up the folders selected in the folder list against a folder of their
  // set that is not selected: their verified copies go (or are linked, or share blocks), then the
  // folders left empty. Folders in a folder never touched by a clean-up are left alone.
  void CleanUpSelectedFolders(CleanupAction action);
  // Empties the print store, after asking; refused during a run, which writes to it.
  void ForgetRememberedPrints();
  // Asks how to clean up every group, or in the Folders view every set of folders, then does it
  // on a worker thread and reports.
  void CleanUpGroups();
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
  void BuildListMenus();
  void OpenLocationMenu(const QPoint& place);
  void OpenGroupMenu(const QPoint& place);
  void BuildFolderView();
  void OpenFolderMenu(const QPoint& place);
  void OnFolderSetSelectionChanged();
  void ShowView(bool folders);
  // The folder sets no longer match the groups after a removal; they are found again when the
  // Folders view is shown.
  void MarkFolderSetsStale();
  void FillFolderLists();
  void ClearFolderLists();
  void BuildCommandBar();
  void BuildDrivesGroup();
  void BuildScanGroup();
  void BuildOptionsGroup();
  void RememberOptionBox(QCheckBox* box, std::string_view name, bool unset = false);
  void BuildMiscGroup();
  void FillDriveList();
  void RecallFolderLines();
  void KeepFolderLines();
  void RecallRuleBox();
  void AppendLine(const ScanRoot& root);
  bool FolderLineSelected() const;
  void OnGroupSelectionChanged();
  void UncheckSkipExeAndDll();
  void UncheckExeOnly();
  void ScanFinished();
  // The Scanner group's note of what the last run could not read; blank when it read everything.
  void ShowUnread();
  void ShowUnreadDetails();
  // The Scanner group's rows of what the print store saved the run, and the warning on the
  // first of them when the store could not be used.
  void ShowStoreUse();
  void ShowStoreWarning();
  void NoteStoreWarning(const QString& warning);
  void FreeGroups();
  void ShowReminder();
  void OpenInContentWindow(const std::string& path);
  void RemoveSelectedCopies(RemovalAction action);
  // Has the chosen copies of the group share their blocks with a copy not chosen, on the worker.
  void ShareSelectedCopies(std::size_t groupIndex, std::vector<std::size_t> chosen);
  // Runs the plan on the worker, with the progress window and then the report.
  void StartCleanup(CleanupPlan plan, CleanupAction action);
  // The window's side of a clean-up that starts: the views let go, the progress window shows.
  void PrepareCleanup(CleanupAction action, bool folders);
  void CleanUpFolderSets();
  // Runs a clean-up of folders on the worker, with the progress window and then the report; the
  // sets are found again from what is left.
  void StartFolderCleanup(std::vector<FolderCopySet> sets, FolderKeeps keeps, CleanupAction action,
                          std::vector<std::string> protectedFolders);
  void ShowRemovalOutcome(const RemovalResult& result, RemovalAction action);
  void CleanupFinished();
  // The desktop session is ending: the same question as a close.
  void AnswerSessionEnd(QSessionManager& manager);
  // Whether a worker holds the index (a run or a clean-up), so that nothing else may touch it.
  bool IndexBusy() const { return scanning_ || cleaningUp_; }
  std::optional<int> FirstSelectedGroupRow() const;
  std::optional<int> SoleSelectedGroupRow() const;
  // The place in the index of the group a row of the group list shows.
  std::size_t GroupOfRow(int row) const;
  // The locations of the selected rows of the location list, from the top down.
  std::vector<int> SelectedLocations() const;
  // Both lists back in the order the scan found their items.
  void ShowFoundOrder();
  ScanOptions ScanOptionsFromBoxes() const;
  std::vector<std::string> SelectedScanRoots() const;

  MainWindowSetup setup_;
  Parts parts_;
  // Line i of the drive list shows root i.
  ScanRootList roots_;
  bool includeEmpty_ = false;  // as kept in the settings
  bool scanning_ = false;
  // Set while the lists are brought up to date after a removal, so that the selection events
  // this raises do not refill them half way.
  bool updatingLists_ = false;
  bool reminderShown_ = false;
  // Why the print store could not be used by the last run; empty when it could.
  QString storeWarning_;
  // The location row the context menu was last opened on; -1 when it was opened off the rows.
  int menuRow_ = -1;
  ScanEngine engine_;
  // Declared after the engine: it stops and joins the worker before the engine goes.
  BackgroundScan scan_{engine_};
  bool cleaningUp_ = false;
  CleanupAction cleanupAction_ = CleanupAction::MoveToTrash;
  // Declared after the engine too: it cancels and joins its worker before the engine goes.
  BackgroundCleanup cleanup_;
  std::unique_ptr<CleanupProgressWindow> cleanupProgress_;
  GroupListModel* groupRows_ = nullptr;
  FolderSetListModel* folderSetRows_ = nullptr;
  FolderListModel* folderRows_ = nullptr;
  std::vector<FolderCopySet> folderSets_;
  bool folderSetsStale_ = false;
  bool foldersShown_ = false;
  bool cleaningFolders_ = false;  // the clean-up under way is of folders
  LocationListModel* locationRows_ = nullptr;
  QSize frameExtent_;
  // Where "Add Folder..." and "Save List..." open: home, then where the user last was.
  QString addFolderStart_;
  QString saveListStart_;
};

}  // namespace corvane
