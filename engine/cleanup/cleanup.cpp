#include "engine/cleanup/cleanup.h"

#include <optional>
#include <thread>
#include <vector>

#include "engine/cleanup/copy_cleaner.h"
#include "engine/cleanup/removal_batches.h"

namespace corvane {
namespace {

bool Cancelled(const CleanupHooks& hooks) {
  return hooks.cancel != nullptr && hooks.cancel->load(std::memory_order_relaxed);
}

// One group's run over the copies that go, from the last location down: taking a location out
// moves only those behind it, which the walk has passed.
class GroupCleanup {
 public:
  GroupCleanup(DuplicateIndex& groups, CleanupAction action, const CleanupHooks& hooks,
               CleanupProgress& progress, CleanupResult& result)
      : groups_(groups), action_(action), hooks_(hooks), progress_(progress), result_(result) {}

  // Acts on the copies one by one on this thread. True when fewer than two copies are left in
  // the group.
  bool Run(const GroupPlan& plan, CopyCleaner& cleaner) {
    std::size_t kept = plan.kept;
    std::vector<CopyLeft> notCleaned;
    bool keptChanged = false;
    for (auto going = plan.going.rbegin(); going != plan.going.rend(); ++going) {
      if (!keptChanged && Cancelled(hooks_)) {
        result_.cancelled = true;
        break;
      }
      CopyCleaned cleaned;
      if (keptChanged) {
        cleaned.left = CopyLeft{{}, LeftBecause::KeptCopyChanged, {}, {}};
      } else {
        cleaned = cleaner.Clean(groups_[plan.group], *going, kept);
        keptChanged = cleaned.left && cleaned.left->because == LeftBecause::KeptCopyChanged;
      }
      Record(plan.group, *going, kept, std::move(cleaned), notCleaned);
    }
    return Finish(plan.group, notCleaned);
  }

  // What a batch did to the group's copies, in the order they were acted on.
  bool Take(const GroupPlan& plan, GroupRemoval& removal) {
    std::size_t kept = plan.kept;
    std::vector<CopyLeft> notCleaned;
    auto going = plan.going.rbegin();
    for (CopyCleaned& cleaned : removal.cleaned) {
      Record(plan.group, *going++, kept, std::move(cleaned), notCleaned);
    }
    if (going != plan.going.rend()) result_.cancelled = true;
    return Finish(plan.group, notCleaned);
  }

  // The copies of the group, as a batch acts on them.
  GroupRemoval ToRemove(const GroupPlan& plan) const {
    const DuplicateGroup& group = groups_[plan.group];
    GroupRemoval removal;
    removal.kept = group.Scanned(plan.kept);
    removal.going.reserve(plan.going.size());
    for (auto going = plan.going.rbegin(); going != plan.going.rend(); ++going) {
      removal.going.push_back(group.Scanned(*going));
    }
    return removal;
  }

 private:
  void Record(std::size_t groupIndex, std::size_t i, std::size_t& kept, CopyCleaned cleaned,
              std::vector<CopyLeft>& notCleaned) {
    DuplicateGroup& group = groups_[groupIndex];
    // Pieces shared before a copy was found changed free their space all the same.
    result_.bytesShared += cleaned.bytesShared;
    result_.sharedCompressed = result_.sharedCompressed || cleaned.sharedCompressed;
    if (cleaned.onFileSystemThatCannotShare) {
      // Told once with its file system, not as a copy left.
    } else if (std::optional<CopyLeft>& left = cleaned.left) {
      left->path = group.FullPath(i);
      notCleaned.push_back(std::move(*left));
    } else if (action_ == CleanupAction::ShareSpace) {
      // Still a file of its own: it stays in the group.
      ++result_.copiesDone;
      if (cleaned.bytesShared == 0) ++result_.alreadyShared;
    } else {
      ++result_.copiesDone;
      if (cleaned.freedSpace) result_.bytesFreed += group.Size();
      groups_.RemoveLocation(groupIndex, i);
      if (i < kept) --kept;
    }
    ++progress_.done;
    if (hooks_.progress) hooks_.progress(progress_);
  }

  bool Finish(std::size_t groupIndex, const std::vector<CopyLeft>& notCleaned) {
    result_.notCleaned.insert(result_.notCleaned.end(), notCleaned.rbegin(), notCleaned.rend());
    return groups_[groupIndex].LocationCount() < 2;
  }

  DuplicateIndex& groups_;
  CleanupAction action_;
  const CleanupHooks& hooks_;
  CleanupProgress& progress_;
  CleanupResult& result_;
};

// Copies a batch acts on at most, unless one group holds more: small enough for the progress
// and a cancel to be seen soon, large enough to keep both threads busy.
constexpr std::size_t kCopiesInBatch = 2048;
// A thread costs about what a few copies do: fewer are acted on one by one, on the caller's
// thread, each taken into the index before the next.
constexpr std::size_t kCopiesWorthAHelper = 64;

// The plan's groups in index order, each once, that fit the index as it is.
std::vector<const GroupPlan*> GroupsToClean(const DuplicateIndex& groups, const CleanupPlan& plan) {
  std::vector<const GroupPlan*> fitting;
  std::optional<std::size_t> lastGroup;
  for (const GroupPlan& entry : plan.groups) {
    if ((lastGroup && entry.group <= *lastGroup) || !FitsIndex(entry, groups)) continue;
    lastGroup = entry.group;
    fitting.push_back(&entry);
  }
  return fitting;
}

// Delete and trash: batches acted on by two threads, then taken into the index in plan order.
bool RemoveInBatches(const std::vector<const GroupPlan*>& plans, CleanupAction action,
                     GroupCleanup& cleanup, const CleanupHooks& hooks, CleanupResult& result) {
  CopyCleaner mine(action);
  CopyCleaner helpers(action);
  const bool twoThreads = std::thread::hardware_concurrency() >= 2;
  bool anyEmptied = false;
  for (std::size_t first = 0; first < plans.size() && !result.cancelled;) {
    std::size_t end = first;
    std::size_t copies = 0;
    for (; end < plans.size() && copies < kCopiesInBatch; ++end) copies += plans[end]->going.size();
    if (!twoThreads || copies < kCopiesWorthAHelper) {
      for (; first < end && !result.cancelled; ++first) {
        if (cleanup.Run(*plans[first], mine)) anyEmptied = true;
      }
      continue;
    }
    std::vector<GroupRemoval> batch;
    batch.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) batch.push_back(cleanup.ToRemove(*plans[i]));
    RemoveBatch(batch, mine, helpers, hooks.cancel);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (cleanup.Take(*plans[first + i], batch[i])) anyEmptied = true;
    }
    first = end;
  }
  return anyEmptied;
}

}  // namespace

CleanupSummary SummarizeCleanup(const DuplicateIndex& groups, const KeepRule& rule) {
  return SummarizePlan(groups, PlanCleanup(groups, rule));
}

CleanupSummary SummarizePlan(const DuplicateIndex& groups, const CleanupPlan& plan) {
  CleanupSummary summary;
  for (const GroupPlan& entry : plan.groups) {
    if (entry.group >= groups.Count() || entry.going.empty()) continue;
    summary.copies += entry.going.size();
    ++summary.groups;
    summary.bytes += groups[entry.group].Size() * static_cast<std::int64_t>(entry.going.size());
  }
  return summary;
}

CleanupResult CleanUp(DuplicateIndex& groups, const KeepRule& rule, CleanupAction action,
                      const CleanupHooks& hooks) {
  return CleanUpAsPlanned(groups, PlanCleanup(groups, rule), action, hooks);
}

CleanupResult CleanUpAsPlanned(DuplicateIndex& groups, const CleanupPlan& plan,
                               CleanupAction action, const CleanupHooks& hooks) {
  CleanupResult result;
  CleanupProgress progress{0, SummarizePlan(groups, plan).copies};
  GroupCleanup cleanup(groups, action, hooks, progress, result);
  // Each group once, in index order: its locations' places hold until the end.
  const std::vector<const GroupPlan*> plans = GroupsToClean(groups, plan);
  bool anyEmptied = false;
  if (action == CleanupAction::Delete || action == CleanupAction::MoveToTrash) {
    anyEmptied = RemoveInBatches(plans, action, cleanup, hooks, result);
  } else {
    // Links and shared blocks change the kept copy's change time, which the group carries from
    // copy to copy: one thread, in order.
    CopyCleaner cleaner(action);
    for (const GroupPlan* entry : plans) {
      if (result.cancelled) break;
      if (cleanup.Run(*entry, cleaner)) anyEmptied = true;
    }
    result.cannotShare = cleaner.CannotShare();
  }
  // Dropped in one pass at the end: taking each group out as it empties would move all those
  // behind it every time.
  if (anyEmptied) groups.PruneGroups();
  return result;
}

}  // namespace corvane
