/*
 * Runs a clean-up from the window. It shows a modal CleanupDialog, saves the dialog's remembered
 * choices and any change to the protected folders through the setup callbacks, and then starts
 * BackgroundCleanup on the engine's groups. Prepare records the action and kind, emits Starting
 * and creates a progress window wired to Cancel and Progress. Finish runs on the worker's Finished
 * signal: it joins the worker, closes the progress window, emits Ended and shows the matching
 * report. running_, folders_ and action_ carry state from Prepare to Finish.
 */
#include "ui/cleanup/cleanup_controller.h"

#include <QDialog>
#include <algorithm>
#include <utility>

#include "ui/cleanup/cleanup_dialog.h"
#include "ui/cleanup/cleanup_progress_window.h"
#include "ui/cleanup/cleanup_report.h"

namespace corvane {

CleanupController::CleanupController(ScanEngine& engine, const MainWindowSetup& setup,
                                     QWidget* window)
    : engine_(engine), setup_(setup), window_(window) {
  // Finished arrives queued on this object's thread, where Finish joins the worker.
  connect(&worker_, &BackgroundCleanup::Finished, this, &CleanupController::Finish);
}

CleanupController::~CleanupController() = default;

void CleanupController::CleanUpGroups(const std::function<bool()>& stillAtHand) {
  const std::vector<std::string> protectedFolders = setup_.recallProtectedFolders();
  CleanupDialog dialog(engine_.Groups(), setup_.chooseFolder, protectedFolders, window_,
                       Recalled(false));
  const int answer = dialog.exec();
  // The choices are remembered before the answer is checked, so they are kept even when the dialog
  // is cancelled.
  Remember(false, dialog);
  if (answer != QDialog::Accepted) return;
  // The new list is compared with the one recalled before the dialog, so it is saved only when it
  // changed.
  KeepProtectedFolders(protectedFolders, dialog.ProtectedFolderPaths());
  // The dialog ran the event loop: the session's end, for one, may have freed the groups.
  if (!stillAtHand()) return;
  Start(dialog.Plan(), dialog.Action());
}

void CleanupController::CleanUpFolderSets(const std::vector<FolderCopySet>& sets,
                                          const std::function<bool()>& stillAtHand) {
  const std::vector<std::string> protectedFolders = setup_.recallProtectedFolders();
  CleanupDialog dialog(engine_.Groups(), sets, setup_.chooseFolder, protectedFolders, window_,
                       Recalled(true));
  const int answer = dialog.exec();
  Remember(true, dialog);
  if (answer != QDialog::Accepted) return;
  KeepProtectedFolders(protectedFolders, dialog.ProtectedFolderPaths());
  // The dialog ran the event loop: the session's end, for one, may have freed the sets.
  if (!stillAtHand()) return;
  FolderCleanupChoice choice = dialog.FolderChoice();
  // The folder paths are passed on, so the worker never touches what lies inside them.
  CleanUpFolders(std::move(choice.sets), std::move(choice.keeps), dialog.Action(),
                 dialog.ProtectedFolderPaths());
}

RememberedCleanup CleanupController::Recalled(bool folders) const {
  // Without a recall callback, the dialog opens with a default RememberedCleanup.
  return setup_.recallCleanup ? setup_.recallCleanup(folders) : RememberedCleanup{};
}

void CleanupController::Remember(bool folders, const CleanupDialog& dialog) const {
  if (setup_.rememberCleanup) setup_.rememberCleanup(folders, dialog.ToRemember());
}

void CleanupController::KeepProtectedFolders(const std::vector<std::string>& before,
                                             const std::vector<std::string>& chosen) {
  // Vectors compare element by element, so a mere reordering also counts as a change.
  if (chosen != before) setup_.keepProtectedFolders(chosen);
}

void CleanupController::ShareCopies(std::size_t groupIndex, std::vector<std::size_t> chosen) {
  std::sort(chosen.begin(), chosen.end());
  // The kept copy is the smallest index not chosen. For chosen {1,3}, it is 0; for {2,0,1}, sorted
  // {0,1,2}, it is 3.
  std::size_t kept = 0;
  while (std::binary_search(chosen.begin(), chosen.end(), kept)) ++kept;
  CleanupPlan plan;
  plan.groups.push_back({groupIndex, kept, std::move(chosen)});
  Start(std::move(plan), CleanupAction::ShareSpace);
}

void CleanupController::CleanUpFolders(std::vector<FolderCopySet> sets, FolderKeeps keeps,
                                       CleanupAction action,
                                       std::vector<std::string> protectedFolders) {
  Prepare(action, true);
  // As after a run: a stopped run's folders are not all walked, so no sets come from them.
  const ScannedFolders* scanned = engine_.StopRequested() ? nullptr : &engine_.Folders();
  worker_.StartFolders(engine_.Groups(), std::move(sets), std::move(keeps), action,
                       std::move(protectedFolders), scanned);
}

void CleanupController::Start(CleanupPlan plan, CleanupAction action) {
  Prepare(action, false);
  // action_ was set to `action` by Prepare just above.
  worker_.Start(engine_.Groups(), std::move(plan), action_);
}

void CleanupController::Prepare(CleanupAction action, bool folders) {
  running_ = true;
  folders_ = folders;
  action_ = action;
  emit Starting();
  // A new progress window replaces the previous one. Its connections to worker_ go away when it is
  // destroyed.
  progress_ = std::make_unique<CleanupProgressWindow>(window_);
  connect(progress_.get(), &CleanupProgressWindow::CancelRequested, &worker_,
          &BackgroundCleanup::Cancel);
  connect(&worker_, &BackgroundCleanup::Progress, progress_.get(),
          &CleanupProgressWindow::ShowProgress);
}

std::optional<std::vector<FolderCopySet>> CleanupController::TakeFolderSets() {
  // nullopt tells the caller that the last clean-up was not a folder one, as opposed to one that
  // left no sets.
  if (!folders_) return std::nullopt;
  // Found again on the worker, from what the clean-up left.
  return worker_.TakeFolderSets();
}

void CleanupController::Finish() {
  // Joined before anything reads the results. Ended is emitted before the modal report, so the
  // window can restore its controls first.
  worker_.Wait();
  progress_.reset();
  running_ = false;
  emit Ended();
  if (folders_) {
    ShowFolderCleanupReport(window_, action_, worker_.FolderResult());
  } else {
    ShowCleanupReport(window_, action_, worker_.Result());
  }
}

}  // namespace corvane
