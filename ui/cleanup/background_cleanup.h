#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/folders/folder_cleanup.h"
#include "engine/store/scanned_folders.h"

namespace corvane {

// Runs a clean-up of the index on a worker thread and reports back on the thread that owns this
// object: progress now and then, then the end. Between Start and Finished the worker alone
// touches the index.
class BackgroundCleanup : public QObject {
  Q_OBJECT
 public:
  explicit BackgroundCleanup(QObject* parent = nullptr);
  // Cancels a clean-up still going and waits for the worker.
  ~BackgroundCleanup() override;

  // Acts on the copies of the plan, made from the index as it is.
  void Start(DuplicateIndex& groups, CleanupPlan plan, CleanupAction action);
  // Cleans up the folders of the sets that the keeps do not keep, made from the index as it is,
  // never touching what lies in `protectedFolders`. With `scanned` (the folders of the run that
  // made the index), the sets of folders that are copies are then found again from what is left.
  void StartFolders(DuplicateIndex& groups, std::vector<FolderCopySet> sets, FolderKeeps keeps,
                    CleanupAction action, std::vector<std::string> protectedFolders,
                    const ScannedFolders* scanned = nullptr);
  // The sets found again after a clean-up of folders, the most bytes to free first; call it after
  // Wait.
  std::vector<FolderCopySet> TakeFolderSets() { return std::move(folderSets_); }
  // What the last clean-up of folders did; read it after Wait.
  const FolderCleanupResult& FolderResult() const { return folderResult_; }
  // Asks the worker to stop before its next copy; what was done stays done. Any thread.
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
  // Waits until the worker has returned; call it once Finished has arrived.
  void Wait();
  // What the last clean-up did; read it after Wait.
  const CleanupResult& Result() const { return result_; }

 signals:
  // At most every kProgressInterval, on the owner's thread.
  void Progress(qint64 done, qint64 total);
  void Finished();
  // After every copy, on the worker's thread: for a caller that must act at an exact point.
  // Connect it directly (Qt::DirectConnection); a queued receiver would get one event a copy.
  void CopyHandled(qint64 done, qint64 total);

 private:
  static constexpr std::chrono::milliseconds kProgressInterval{50};

  void Run(DuplicateIndex& groups, const CleanupPlan& plan, CleanupAction action);
  CleanupHooks Hooks(std::chrono::steady_clock::time_point& lastShown);
  void Report();

  std::atomic<bool> cancel_{false};
  CleanupResult result_;
  FolderCleanupResult folderResult_;
  std::vector<FolderCopySet> folderSets_;
  std::jthread worker_;
};

}  // namespace corvane
