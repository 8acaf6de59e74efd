#pragma once

#include <cstddef>
#include <vector>

#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/protected_folders.h"
#include "engine/index/duplicate_index.h"

namespace corvane {

// What a clean-up does to one group: the location that stays and those acted on.
struct GroupPlan {
  std::size_t group = 0;           // its place in the index
  std::size_t kept = 0;            // the location that stays
  std::vector<std::size_t> going;  // the locations acted on, in ascending order, never `kept`
};

// Groups in ascending index order, each with at least one location going.
struct CleanupPlan {
  std::vector<GroupPlan> groups;
};

// The rule's plan: in every group the rule names a copy to keep in, every other copy goes except
// those in a protected folder. Groups left with nothing to act on are not in it.
CleanupPlan PlanCleanup(const DuplicateIndex& groups, const KeepRule& rule,
                        const ProtectedFolders& protectedFolders = {});
// The same for the groups [first, end) of the index, added to `plan`: a caller that must stay
// responsive plans a large index a slice at a time.
void PlanCleanup(const DuplicateIndex& groups, const KeepRule& rule,
                 const ProtectedFolders& protectedFolders, std::size_t first, std::size_t end,
                 CleanupPlan& plan);

// Whether a group's plan can be carried out on the index as it is: the group and its locations
// exist, the locations going are ascending and leave out the kept one.
bool FitsIndex(const GroupPlan& plan, const DuplicateIndex& groups);

}  // namespace corvane
