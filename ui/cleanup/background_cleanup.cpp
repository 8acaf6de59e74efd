/*
 * Runs either CleanUpAsPlanned or CleanUpFolders on a std::jthread. The outcome is stored in
 * members that are read after Wait, while signals go to the owner's thread. Both starts join the
 * previous worker and clear the cancel flag and the results before launching. The hooks share
 * cancel_ with Cancel, emit CopyHandled on the worker for every copy, and throttle Progress
 * through a time held on the worker's stack. Finished is queued only after the results are stored.
 */
#include "ui/cleanup/background_cleanup.h"

#include "ui/folders/folder_set_list_model.h"

namespace corvane {

BackgroundCleanup::BackgroundCleanup(QObject* parent) : QObject(parent) {}

BackgroundCleanup::~BackgroundCleanup() {
  Cancel();
  Wait();
}

void BackgroundCleanup::Start(DuplicateIndex& groups, CleanupPlan plan, CleanupAction action) {
  Wait();
  // Cleared so that a Cancel left over from the last clean-up does not stop this one at its first
  // copy.
  cancel_.store(false, std::memory_order_relaxed);
  result_ = {};
  folderResult_ = {};
  // `groups` is captured by reference, so the index must outlive the worker; the plan is moved
  // into the thread.
  worker_ =
      std::jthread([this, &groups, plan = std::move(plan), action] { Run(groups, plan, action); });
}

void BackgroundCleanup::StartFolders(DuplicateIndex& groups, std::vector<FolderCopySet> sets,
                                     FolderKeeps keeps, CleanupAction action,
                                     std::vector<std::string> protectedFolders,
                                     const ScannedFolders* scanned) {
  Wait();
  cancel_.store(false, std::memory_order_relaxed);
  result_ = {};
  folderResult_ = {};
  // Stays empty when `scanned` is null.
  folderSets_.clear();
  worker_ = std::jthread([this, &groups, sets = std::move(sets), keeps = std::move(keeps), action,
                          paths = std::move(protectedFolders), scanned] {
    // Lives in the thread's frame for the whole clean-up, which the hooks refer to.
    std::chrono::steady_clock::time_point lastShown;
    // Learnt here: what the system tells of the folders may take a while on a slow disk.
    const ProtectedFolders protection(paths);
    folderResult_ = CleanUpFolders(groups, sets, keeps, action, protection, Hooks(lastShown));
    // Copies the per-copy part, so Result() can be read the same way after either start.
    result_ = folderResult_.copies;
    if (scanned != nullptr) folderSets_ = FolderSetsToShow(groups, *scanned);
    Report();
  });
}

void BackgroundCleanup::Wait() {
  if (worker_.joinable()) worker_.join();
}

void BackgroundCleanup::Run(DuplicateIndex& groups, const CleanupPlan& plan, CleanupAction action) {
  std::chrono::steady_clock::time_point lastShown;
  CleanupResult result = CleanUpAsPlanned(groups, plan, action, Hooks(lastShown));
  result_ = std::move(result);
  Report();
}

// `lastShown` must outlive the hooks' use.
CleanupHooks BackgroundCleanup::Hooks(std::chrono::steady_clock::time_point& lastShown) {
  using Clock = std::chrono::steady_clock;
  // The first copy is shown at once, then no more often than the window can use.
  lastShown = Clock::now() - kProgressInterval;
  CleanupHooks hooks;
  hooks.cancel = &cancel_;
  hooks.progress = [this, &lastShown](const CleanupProgress& progress) {
    const auto done = static_cast<qint64>(progress.done);
    const auto total = static_cast<qint64>(progress.total);
    emit CopyHandled(done, total);
    const Clock::time_point now = Clock::now();
    // kProgressInterval is 50 ms, and lastShown starts 50 ms in the past, so the first copy passes
    // this check. Any copy within 50 ms of the last one shown is skipped.
    if (now - lastShown < kProgressInterval) return;
    lastShown = now;
    // `done` and `total` are copied into the call queued to the owner's thread.
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit Progress(done, total); }, Qt::QueuedConnection);
  };
  return hooks;
}

// Queued last, so a receiver that calls Wait sees complete results.
void BackgroundCleanup::Report() {
  QMetaObject::invokeMethod(
      this, [this] { emit Finished(); }, Qt::QueuedConnection);
}

}  // namespace corvane
