#pragma once

// Cleaning up folders that are copies: in each set one folder stays; the copies in the others go
// one by one through the clean-up's checks, then the folders this clean-up emptied are taken
// away with rmdir, the deepest first (see EmptiedFolders). A folder that still holds anything, or
// held no copy that went, stays.

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/cleanup_plan.h"
#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/protected_folders.h"
#include "engine/folders/folder_copies.h"

namespace corvane {

// A folder cleaned up that is still there, and why: directory_not_empty while it holds anything
// (a file the scan left out, a file added since, a copy that failed its check), else the
// system's reason.
struct FolderLeft {
  std::string path;
  std::error_code reason;
};

struct FolderCleanupResult {
  CleanupResult copies;            // what became of each copy, as for groups
  std::size_t foldersRemoved = 0;  // the folders emptied by the clean-up, below them included
  std::vector<FolderLeft> foldersLeft;
};

// The folder of a set that stays by the rule, the rule read for folders: the first, the one
// modified first or last (the folder's own time), the shortest path, one in a folder. Ties go as
// for copies (see KeptByRule): a folder name without a copy mark, then a path outside backup-like
// folders, the folder's own name included ("Pictures/2020" over "Backup/2020").
std::optional<KeptByRule> KeepFolderByRule(const FolderCopySet& set, const KeepRule& rule);
std::optional<std::size_t> KeptFolder(const FolderCopySet& set, const KeepRule& rule);

// For each set, the folder that stays; nothing leaves the set alone.
using FolderKeeps = std::vector<std::optional<std::size_t>>;

// The copies below the folders that go, each with a copy of its group below the folder that
// stays, as a plan for CleanUpAsPlanned; a copy in a protected folder is never in it. A copy
// that one set keeps never goes by another. Made from the index as the sets were found.
CleanupPlan PlanFolderCleanup(const DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                              const FolderKeeps& keeps,
                              const ProtectedFolders& protectedFolders = {});

// Carries the plan out and, after Delete or MoveToTrash, takes away the folders its copies went
// from once empty, up to each folder that went (never a protected one). A HardLink or ShareSpace
// leaves every folder.
FolderCleanupResult CleanUpFolders(DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                                   const FolderKeeps& keeps, CleanupAction action,
                                   const ProtectedFolders& protectedFolders = {},
                                   const CleanupHooks& hooks = {});

}  // namespace corvane
