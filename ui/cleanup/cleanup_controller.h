#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/folders/folder_cleanup.h"
#include "engine/scan/scan_engine.h"
#include "ui/cleanup/background_cleanup.h"
#include "ui/window/main_window_setup.h"

class QWidget;

namespace corvane {

class CleanupDialog;
class CleanupProgressWindow;

// The clean-ups of every result view: the Clean Up dialog, the work on the worker thread with
// the progress window, then the report. From Starting to Ended the worker alone touches the
// index.
class CleanupController : public QObject {
  Q_OBJECT
 public:
  // `window` owns the dialog, the progress window and the report.
  CleanupController(ScanEngine& engine, const MainWindowSetup& setup, QWidget* window);
  ~CleanupController() override;

  bool Running() const { return running_; }
  BackgroundCleanup& Worker() { return worker_; }

  // Asks in the Clean Up dialog how to clean up every group, then does it. The dialog runs the
  // event loop: `stillAtHand` tells after it whether the groups may still be cleaned up.
  void CleanUpGroups(const std::function<bool()>& stillAtHand);
  // The same for every set of folders in `sets`.
  void CleanUpFolderSets(const std::vector<FolderCopySet>& sets,
                         const std::function<bool()>& stillAtHand);
  // Has the chosen copies of a group share their blocks with a copy not chosen.
  void ShareCopies(std::size_t groupIndex, std::vector<std::size_t> chosen);
  // Cleans up the folders of the sets that the keeps do not keep, never touching what lies in
  // `protectedFolders`; the sets are found again from what is left.
  void CleanUpFolders(std::vector<FolderCopySet> sets, FolderKeeps keeps, CleanupAction action,
                      std::vector<std::string> protectedFolders);
  // Once Ended: the sets of folders found again, when the clean-up was of folders.
  std::optional<std::vector<FolderCopySet>> TakeFolderSets();

 signals:
  // A clean-up starts: the views let go of the index.
  void Starting();
  // The worker is done with the index; the report comes next.
  void Ended();

 private:
  // Only a clean-up that goes ahead stores the folders: Cancel leaves them as they were.
  void KeepProtectedFolders(const std::vector<std::string>& before,
                            const std::vector<std::string>& chosen);
  // What the dialog kept when it last closed, and keeping it anew.
  RememberedCleanup Recalled(bool folders) const;
  void Remember(bool folders, const CleanupDialog& dialog) const;
  void Start(CleanupPlan plan, CleanupAction action);
  void Prepare(CleanupAction action, bool folders);
  void Finish();

  ScanEngine& engine_;
  const MainWindowSetup& setup_;
  QWidget* window_;
  bool running_ = false;
  bool folders_ = false;  // the clean-up under way is of folders
  CleanupAction action_ = CleanupAction::MoveToTrash;
  BackgroundCleanup worker_;
  std::unique_ptr<CleanupProgressWindow> progress_;
};

}  // namespace corvane
