/*
 * Cleans up folder copies in three steps: a rule picks the folder of each set that stays, the
 * copies below the other folders become a CleanupPlan, and CleanUpAsPlanned carries it out.
 * SetFolderLookup tells which set folders lie above each folder of the index. GroupFolderPlan then
 * decides, group by group, which copies go. EmptiedFolders must be built from the index before any
 * copy goes, and asked to remove folders only afterwards.
 */
#include "engine/folders/folder_cleanup.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/cleanup/original_likeness.h"
#include "engine/folders/emptied_folders.h"
#include "engine/platform/path.h"

namespace corvane {
namespace {

int CompareTimes(const FileTime& a, const FileTime& b) {
  // Seconds decide first and nanoseconds only on equal seconds; the result is -1, 0 or 1.
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  if (a.nanoseconds != b.nanoseconds) return a.nanoseconds < b.nanoseconds ? -1 : 1;
  return 0;
}

int CompareSizes(std::size_t a, std::size_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// A folder's own name carries the copy mark ("Pictures (copy)"); its whole path, itself
// included, the backup-like folders.
int CompareFolderLikeness(const CopyFolder& a, const CopyFolder& b) {
  const auto likeness = [](const CopyFolder& folder) {
    // The folder's last path part is taken as its name; a path with no parts gives an empty name.
    const std::vector<std::string_view> parts = PathParts(folder.path);
    return LikenessOf(parts.empty() ? std::string_view{} : parts.back(), folder.path);
  };
  // Turns the three-way order into -1, 0 or 1, the form the other comparisons here return.
  const std::strong_ordering order = likeness(a) <=> likeness(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A folder of a set that a copy lies in, at any depth.
struct SetFolder {
  std::uint32_t set;
  std::uint32_t folder;
};

// Which folders of the sets hold each copy; asked once per folder of the index.
class SetFolderLookup {
 public:
  SetFolderLookup(const std::vector<FolderCopySet>& sets, const FolderKeeps& keeps) {
    for (std::uint32_t s = 0; s < sets.size(); ++s) {
      // A set with no kept folder, or a kept index past its folders, is left out, so no copy below
      // its folders is ever found here.
      if (s >= keeps.size() || !keeps[s] || *keeps[s] >= sets[s].folders.size()) continue;
      for (std::uint32_t f = 0; f < sets[s].folders.size(); ++f) {
        // The keys are views into the sets' strings, so `sets` must outlive the lookup.
        byPath_[sets[s].folders[f].path].push_back({s, f});
      }
    }
  }

  const std::vector<SetFolder>& Holding(ArenaString folder) {
    // Cached by the address of the folder's stored string, so each distinct folder is walked once.
    const auto [at, added] = byFolder_.try_emplace(folder.Address());
    if (added) {
      // Walks the folder and every parent, gathering each set folder it lies at or below.
      for (std::optional<std::string_view> path = folder.View(); path; path = ParentFolder(*path)) {
        if (const auto found = byPath_.find(*path); found != byPath_.end()) {
          at->second.insert(at->second.end(), found->second.begin(), found->second.end());
        }
      }
      // A folder nested in two folders of one set yields two entries for that set.
      std::sort(at->second.begin(), at->second.end(),
                [](const SetFolder& a, const SetFolder& b) { return a.set < b.set; });
    }
    return at->second;
  }

 private:
  std::unordered_map<std::string_view, std::vector<SetFolder>> byPath_;
  std::unordered_map<const void*, std::vector<SetFolder>> byFolder_;
};

// One group's share of the plan: the sets in order, each keeping a copy below its folder that
// stays, unless every such copy goes by an earlier set; a copy kept by any set never goes.
class GroupFolderPlan {
 public:
  GroupFolderPlan(std::size_t locations, const FolderKeeps& keeps)
      : keeps_(keeps), going_(locations, false), reserved_(locations, false) {}

  void AddSet(std::uint32_t set, const std::vector<std::pair<std::size_t, std::uint32_t>>& copies,
              const std::vector<bool>& held) {
    std::optional<std::size_t> keeper;
    for (const auto& [location, folder] : copies) {
      // Only copies in the kept folder that no earlier set already sends away can keep this set.
      if (folder != *keeps_[set] || going_[location]) continue;
      // Prefers the copy an earlier set kept, so one copy can serve several sets; otherwise the
      // first one found.
      if (!keeper || location == kept_) keeper = location;
    }
    // Without a keeper the set adds nothing, and its other copies stay.
    if (!keeper) return;
    // Reserving first stops a later set from sending this copy away.
    reserved_[*keeper] = true;
    if (!kept_) kept_ = keeper;
    for (const auto& [location, folder] : copies) {
      // For example, if set 0 keeps folder 1 and copies 0 and 1 lie in folders 0 and 1, copy 1 is
      // reserved and copy 0 goes, unless it is protected.
      if (folder != *keeps_[set] && !reserved_[location] && !held[location]) {
        going_[location] = true;
      }
    }
  }

  std::optional<GroupPlan> Plan(std::size_t group) const {
    // No plan when no set found a keeper, or when nothing goes.
    if (!kept_) return std::nullopt;
    GroupPlan plan{group, *kept_, {}};
    for (std::size_t i = 0; i < going_.size(); ++i) {
      if (going_[i]) plan.going.push_back(i);
    }
    if (plan.going.empty()) return std::nullopt;
    return plan;
  }

 private:
  const FolderKeeps& keeps_;
  std::vector<bool> going_;
  std::vector<bool> reserved_;
  std::optional<std::size_t> kept_;
};

// The folders of the sets that go, where the folders they leave empty are taken away.
std::vector<std::string> FoldersThatGo(const std::vector<FolderCopySet>& sets,
                                       const FolderKeeps& keeps,
                                       const ProtectedFolders& protectedFolders) {
  std::vector<std::string> going;
  // Sets past the end of `keeps`, and those with no usable keep, add no folder.
  for (std::size_t s = 0; s < sets.size() && s < keeps.size(); ++s) {
    if (!keeps[s] || *keeps[s] >= sets[s].folders.size()) continue;
    for (std::size_t f = 0; f < sets[s].folders.size(); ++f) {
      const std::string& path = sets[s].folders[f].path;
      // A protected folder is never a top for folder removal.
      if (f != *keeps[s] && !protectedFolders.Hold(path)) going.push_back(path);
    }
  }
  return going;
}

}  // namespace

std::optional<KeptByRule> KeepFolderByRule(const FolderCopySet& set, const KeepRule& rule) {
  const std::size_t count = set.folders.size();
  // An empty set has no folder that stays.
  if (count == 0) return std::nullopt;
  const auto folder = [&](std::size_t i) -> const CopyFolder& { return set.folders[i]; };
  const auto likeness = [&](std::size_t i, std::size_t best) {
    return CompareFolderLikeness(folder(i), folder(best));
  };
  switch (rule.kind) {
    case KeepRule::Kind::FirstFound:
      return KeptByRule{0, false};
    // Each rule passes a main comparison and a tie-break on likeness; Oldest adds the shorter path
    // after likeness.
    case KeepRule::Kind::Oldest:
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) {
            return CompareTimes(folder(i).modified, folder(best).modified);
          },
          [&](std::size_t i, std::size_t best) {
            const int order = likeness(i, best);
            return order != 0 ? order
                              : CompareSizes(folder(i).path.size(), folder(best).path.size());
          });
    case KeepRule::Kind::Newest:
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) {
            // The arguments are swapped, so a later time ranks first.
            return CompareTimes(folder(best).modified, folder(i).modified);
          },
          likeness);
    case KeepRule::Kind::Shortest:
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) {
            return CompareSizes(folder(i).path.size(), folder(best).path.size());
          },
          likeness);
    case KeepRule::Kind::Below: {
      const std::string top = ScanRootOf(rule.folder);
      // Folders at or below the rule's scan root rank 0, all others 1.
      const auto outside = [&](std::size_t i) { return IsAtOrBelow(folder(i).path, top) ? 0 : 1; };
      const KeptByRule kept = PickKept(
          count, [&](std::size_t i, std::size_t best) { return outside(i) - outside(best); },
          likeness);
      // When even the best folder lies outside, nothing stays and the set is left alone.
      if (outside(kept.location) != 0) return std::nullopt;
      return kept;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> KeptFolder(const FolderCopySet& set, const KeepRule& rule) {
  const std::optional<KeptByRule> kept = KeepFolderByRule(set, rule);
  if (!kept) return std::nullopt;
  return kept->location;
}

CleanupPlan PlanFolderCleanup(const DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                              const FolderKeeps& keeps, const ProtectedFolders& protectedFolders) {
  CleanupPlan plan;
  SetFolderLookup lookup(sets, keeps);
  std::vector<std::pair<std::uint32_t, std::pair<std::size_t, std::uint32_t>>> met;
  std::vector<std::pair<std::size_t, std::uint32_t>> copies;
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    const DuplicateGroup& group = groups[g];
    met.clear();
    for (std::size_t i = 0; i < group.LocationCount(); ++i) {
      for (const SetFolder& hit : lookup.Holding(group.LocationAt(i).folder)) {
        met.push_back({hit.set, {i, hit.folder}});
      }
    }
    if (met.empty()) continue;
    // A stable sort keeps location order within a set, and AddSet's first-found choice depends on
    // it; the sets are then fed in ascending order.
    std::stable_sort(met.begin(), met.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Copies in protected folders are marked, so AddSet never sends them away.
    std::vector<bool> held(group.LocationCount(), false);
    for (std::size_t i = 0; i < group.LocationCount(); ++i) {
      held[i] = protectedFolders.Hold(group.Folder(i));
    }
    GroupFolderPlan groupPlan(group.LocationCount(), keeps);
    // k is advanced by the inner loop, one run of a set at a time.
    for (std::size_t k = 0; k < met.size();) {
      const std::uint32_t set = met[k].first;
      copies.clear();
      for (; k < met.size() && met[k].first == set; ++k) copies.push_back(met[k].second);
      groupPlan.AddSet(set, copies, held);
    }
    if (std::optional<GroupPlan> entry = groupPlan.Plan(g))
      plan.groups.push_back(std::move(*entry));
  }
  return plan;
}

FolderCleanupResult CleanUpFolders(DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                                   const FolderKeeps& keeps, CleanupAction action,
                                   const ProtectedFolders& protectedFolders,
                                   const CleanupHooks& hooks) {
  // Only Delete and MoveToTrash remove folders; for any other action no top is gathered.
  const bool removesFolders =
      action == CleanupAction::Delete || action == CleanupAction::MoveToTrash;
  const std::vector<std::string> going =
      removesFolders ? FoldersThatGo(sets, keeps, protectedFolders) : std::vector<std::string>{};
  const CleanupPlan plan = PlanFolderCleanup(groups, sets, keeps, protectedFolders);
  // Learnt before any copy goes, while the index still names them.
  EmptiedFolders emptied(groups, plan, going);
  FolderCleanupResult result;
  result.copies = CleanUpAsPlanned(groups, plan, action, hooks);
  // After a cancel, no folder is touched and foldersRemoved stays 0.
  if (result.copies.cancelled || !removesFolders) return result;
  // Copies that were not cleaned still lie in their folders, so those folders and the folders
  // above them are kept.
  result.foldersRemoved = emptied.Remove(result.copies.notCleaned, protectedFolders);
  for (const std::string& folder : going) {
    // Only the tops are reported; a folder below a top that stayed is not listed.
    if (const std::optional<std::error_code> reason = emptied.WhyLeft(folder)) {
      result.foldersLeft.push_back({folder, *reason});
    }
  }
  return result;
}

}  // namespace corvane
