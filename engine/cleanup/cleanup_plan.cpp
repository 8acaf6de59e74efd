/*
 * Builds a clean-up plan from the index group by group, and checks a stored group plan against the
 * index before it is carried out. Planning keeps the rule's chosen copy and sends every other copy
 * outside protected folders. FitsIndex guards the positions a plan holds, since they go stale once
 * the index changes.
 */
#include "engine/cleanup/cleanup_plan.h"

#include <algorithm>
#include <optional>

namespace corvane {

CleanupPlan PlanCleanup(const DuplicateIndex& groups, const KeepRule& rule,
                        const ProtectedFolders& protectedFolders) {
  CleanupPlan plan;
  plan.groups.reserve(groups.Count());
  PlanCleanup(groups, rule, protectedFolders, 0, groups.Count(), plan);
  return plan;
}

void PlanCleanup(const DuplicateIndex& groups, const KeepRule& rule,
                 const ProtectedFolders& protectedFolders, std::size_t first, std::size_t end,
                 CleanupPlan& plan) {
  // The loop is clamped to Count, so an end past the index, as from a caller slicing, stops at its
  // last group.
  for (std::size_t g = first; g < std::min(end, groups.Count()); ++g) {
    const DuplicateGroup& group = groups[g];
    if (group.LocationCount() < 2) continue;
    const std::optional<std::size_t> kept = KeptLocation(group, rule);
    if (!kept) continue;
    GroupPlan entry{g, *kept, {}};
    entry.going.reserve(group.LocationCount() - 1);
    for (std::size_t i = 0; i < group.LocationCount(); ++i) {
      if (i != *kept && !protectedFolders.Hold(group.Folder(i))) entry.going.push_back(i);
    }
    if (!entry.going.empty()) plan.groups.push_back(std::move(entry));
  }
}

bool FitsIndex(const GroupPlan& plan, const DuplicateIndex& groups) {
  if (plan.group >= groups.Count()) return false;
  const std::size_t count = groups[plan.group].LocationCount();
  if (plan.kept >= count) return false;
  for (std::size_t i = 0; i < plan.going.size(); ++i) {
    const std::size_t location = plan.going[i];
    if (location >= count || location == plan.kept) return false;
    // Requiring strictly ascending locations also rules out a location named twice.
    if (i > 0 && location <= plan.going[i - 1]) return false;
  }
  return true;
}

}  // namespace corvane
