#include "engine/cleanup.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/platform/block_sharing.h"
#include "engine/platform/deletion.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/trash.h"

namespace corvane {
namespace {

// What became of one copy: left, with the reason, or acted on.
struct CopyCleaned {
  std::optional<CopyLeft> left;
  bool freedSpace = true;  // false when other names of the file still hold its bytes
  std::int64_t bytesShared = 0;
  bool sharedCompressed = false;  // some of bytesShared are stored compressed
  // Left on a file system that cannot share blocks, which is told once for all its copies.
  bool onFileSystemThatCannotShare = false;
};

// Acts on one copy after checking the one that stays.
class CopyCleaner {
 public:
  explicit CopyCleaner(CleanupAction action) : action_(action) {}

  CopyCleaned Clean(DuplicateGroup& group, std::size_t copy, std::size_t kept) {
    const platform::ScannedCopy target = group.Scanned(copy);
    const platform::ScannedCopy keeper = group.Scanned(kept);
    if (action_ == CleanupAction::ShareSpace) return Share(target, keeper);
    if (action_ == CleanupAction::HardLink) {
      // The link checks the kept copy itself, as it makes the link.
      const platform::LinkResult link = platform::ReplaceByHardLink(target, keeper, &open_);
      // Each link moves the kept copy's change time; the next copy is checked against the new.
      group.RenewChangeTime(kept, link.keptNow.changed);
      return {LeftBy(link), link.freedSpace};
    }
    // Delete and trash check the kept copy while the copy is away from its name.
    if (action_ == CleanupAction::Delete) {
      const platform::DeletionResult deleted = platform::DeleteCopy(target, keeper, &open_);
      return {LeftBy(deleted), deleted.freedSpace};
    }
    if (!trash_) trash_ = std::make_unique<platform::Trash>();
    return {LeftBy(trash_->MoveToTrash(target, keeper, &open_))};
  }

  const std::vector<FileSystemCannotShare>& CannotShare() const { return sharing_.CannotShare(); }

 private:
  // Each file system is asked first, on its first pair, whether it can share at all; one that
  // cannot has none of its copies touched.
  CopyCleaned Share(const platform::ScannedCopy& target, const platform::ScannedCopy& keeper) {
    const std::uint64_t device = keeper.identity.device;
    // A copy on another file system than the kept one is refused as that, by the sharing itself.
    if (target.identity.device == device) {
      platform::ShareResult failed;
      switch (sharing_.Ask(target, keeper, open_, failed)) {
        case SharingSupport::Known::Cannot:
          return LeftOnFileSystemThatCannotShare(device);
        case SharingSupport::Known::NotYet:
          return {LeftBy(failed)};
        case SharingSupport::Known::Can:
          break;
      }
    }
    const platform::ShareResult shared = platform::ShareBlocks(target, keeper, &open_);
    if (shared.outcome == platform::ShareOutcome::NotSupported) {
      sharing_.NoteCannot(keeper, shared.error);
      return LeftOnFileSystemThatCannotShare(device);
    }
    return {LeftBy(shared), true, shared.bytesShared, shared.compressed};
  }

  CopyCleaned LeftOnFileSystemThatCannotShare(std::uint64_t device) {
    sharing_.CountLeft(device);
    CopyCleaned cleaned;
    cleaned.onFileSystemThatCannotShare = true;
    return cleaned;
  }

  CleanupAction action_;
  platform::OpenFolders open_;
  std::unique_ptr<platform::Trash> trash_;  // found on first use
  SharingSupport sharing_;
};

bool Cancelled(const CleanupHooks& hooks) {
  return hooks.cancel != nullptr && hooks.cancel->load(std::memory_order_relaxed);
}

// One group's run over the copies that go, from the last location down: taking a location out
// moves only those behind it, which the walk has passed.
class GroupCleanup {
 public:
  GroupCleanup(DuplicateIndex& groups, CleanupAction action, CopyCleaner& cleaner,
               const CleanupHooks& hooks, CleanupProgress& progress, CleanupResult& result)
      : groups_(groups),
        action_(action),
        cleaner_(cleaner),
        hooks_(hooks),
        progress_(progress),
        result_(result) {}

  // True when fewer than two copies are left in the group.
  bool Run(const GroupPlan& plan) {
    const std::size_t groupIndex = plan.group;
    std::size_t kept = plan.kept;
    std::vector<CopyLeft> notCleaned;
    bool keptChanged = false;
    DuplicateGroup& group = groups_[groupIndex];
    for (auto going = plan.going.rbegin(); going != plan.going.rend(); ++going) {
      const std::size_t i = *going;
      if (!keptChanged && Cancelled(hooks_)) {
        result_.cancelled = true;
        break;
      }
      CopyCleaned cleaned;
      if (keptChanged) {
        cleaned.left = CopyLeft{{}, LeftBecause::KeptCopyChanged, {}, {}};
      } else {
        cleaned = cleaner_.Clean(group, i, kept);
        keptChanged = cleaned.left && cleaned.left->because == LeftBecause::KeptCopyChanged;
      }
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
    result_.notCleaned.insert(result_.notCleaned.end(), notCleaned.rbegin(), notCleaned.rend());
    return groups_[groupIndex].LocationCount() < 2;
  }

 private:
  DuplicateIndex& groups_;
  CleanupAction action_;
  CopyCleaner& cleaner_;
  const CleanupHooks& hooks_;
  CleanupProgress& progress_;
  CleanupResult& result_;
};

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
  CopyCleaner cleaner(action);
  GroupCleanup cleanup(groups, action, cleaner, hooks, progress, result);
  bool anyEmptied = false;
  // Each group once, in index order: its locations' places hold until the end.
  std::optional<std::size_t> lastGroup;
  for (const GroupPlan& entry : plan.groups) {
    if (result.cancelled) break;
    if ((lastGroup && entry.group <= *lastGroup) || !FitsIndex(entry, groups)) continue;
    lastGroup = entry.group;
    if (cleanup.Run(entry)) anyEmptied = true;
  }
  // Dropped in one pass at the end: taking each group out as it empties would move all those
  // behind it every time.
  if (anyEmptied) groups.PruneGroups();
  result.cannotShare = cleaner.CannotShare();
  return result;
}

}  // namespace corvane
