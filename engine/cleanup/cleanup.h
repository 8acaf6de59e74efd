#pragma once

// Cleaning up every group at once: in each group one copy stays, by a rule, and the others are
// moved to the trash, deleted, replaced by hard links to it or made to share its blocks, with the
// safety of RemoveCopies.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/cleanup/cleanup_plan.h"
#include "engine/cleanup/copy_left.h"
#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/sharing_support.h"
#include "engine/index/duplicate_index.h"

namespace corvane {

// ShareSpace keeps every copy where it is, a file of its own, and has the file system store its
// bytes once (Btrfs, XFS): see platform::ShareBlocks.
enum class CleanupAction { MoveToTrash, Delete, HardLink, ShareSpace };

// What a clean-up would do: the copies that would go, in how many groups, and their bytes.
struct CleanupSummary {
  std::size_t copies = 0;
  std::size_t groups = 0;
  std::int64_t bytes = 0;
  // Groups left alone because every copy but the one that stays is protected.
  std::size_t protectedGroups = 0;
};

struct CleanupProgress {
  std::size_t done = 0;   // copies handled so far, acted on or not
  std::size_t total = 0;  // copies the clean-up set out to handle
};

// How a caller follows and stops a clean-up; both may be left out. A large delete or trash acts
// on a batch of copies on two threads before it takes them into the index, so the progress of a
// batch comes once the batch is done; the cancel is read between copies all the same.
struct CleanupHooks {
  std::function<void(const CleanupProgress&)> progress;  // after each copy, on the caller's thread
  const std::atomic<bool>* cancel = nullptr;             // read between copies
};

struct CleanupResult {
  // With ShareSpace: the copies that share the kept copy's blocks now, those that did already too.
  std::size_t copiesDone = 0;
  // The bytes of the copies acted on: freed when deleted or linked, still held by the trash
  // when moved there. A copy whose file has other names left frees nothing and counts nothing.
  std::int64_t bytesFreed = 0;
  // ShareSpace: the bytes of the copies that hold data and shared no blocks before and do now,
  // the space the sharing frees (holes and blocks never written left out; those of a copy found
  // changed part way included); and the copies done that had nothing new to share: their blocks
  // shared already, or kept by the file system with its own records, as Btrfs keeps a small
  // file's bytes, where they take no block of their own.
  std::int64_t bytesShared = 0;
  std::size_t alreadyShared = 0;
  // ShareSpace: some of bytesShared are stored compressed (Btrfs with compression), so the space
  // freed is smaller than bytesShared.
  bool sharedCompressed = false;
  std::vector<CopyLeft> notCleaned;  // in group and location order
  // ShareSpace: the file systems that cannot share blocks, each told once; their copies were
  // not touched and are not among notCleaned.
  std::vector<FileSystemCannotShare> cannotShare;
  bool cancelled = false;  // stopped part way; what was done stays done
};

CleanupSummary SummarizeCleanup(const DuplicateIndex& groups, const KeepRule& rule);
CleanupSummary SummarizePlan(const DuplicateIndex& groups, const CleanupPlan& plan);

// Acts on every group that the rule names a copy to keep in. Copies that were acted on leave their
// groups; groups left with fewer than two copies are dropped. Copies made to share blocks are still
// files of their own and stay in their groups. May run on any thread that owns the index for the
// time.
CleanupResult CleanUp(DuplicateIndex& groups, const KeepRule& rule, CleanupAction action,
                      const CleanupHooks& hooks = {});

// Acts on exactly the copies the plan names, with the same checks. The plan must have been made
// from the index as it is; a group it does not fit is left alone.
CleanupResult CleanUpAsPlanned(DuplicateIndex& groups, const CleanupPlan& plan,
                               CleanupAction action, const CleanupHooks& hooks = {});

}  // namespace corvane
