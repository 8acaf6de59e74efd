/*
 * Removes the chosen copies of one duplicate group, by deleting them or moving them to a trash,
 * and keeps the index in step. RemoveCopiesBy refuses before touching anything when the group is
 * missing, when every copy is chosen, or when no unchosen copy is still as the scan met it. It
 * then takes copies away from the highest index down, drops the location of each copy that is
 * gone, and collects the copies left in place with their reasons. A group left with fewer than two
 * locations is deleted between the two hooks.
 */
#include "engine/copy_removal.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/platform/deletion.h"
#include "engine/platform/trash.h"

namespace corvane {
namespace {

// Indices at or past the count are ignored, and a repeated index sets the same slot again.
std::vector<bool> ChosenMask(std::size_t locationCount, std::span<const std::size_t> chosen) {
  std::vector<bool> mask(locationCount, false);
  for (const std::size_t index : chosen) {
    if (index < locationCount) mask[index] = true;
  }
  return mask;
}

bool StillAsScanned(const DuplicateGroup& group, std::size_t index) {
  return platform::CheckCopy(std::string(group.Folder(index)), std::string(group.CopyName(index)),
                             group.Identity(index))
             .state == platform::CopyState::AsScanned;
}

// Checks the disk, not only the index: a copy that is meant to stay must still be as scanned, or
// taking the others away could leave no copy at all.
bool SomeUnchosenCopyStays(const DuplicateGroup& group, const std::vector<bool>& mask) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i] && StillAsScanned(group, i)) return true;
  }
  return false;
}

// What became of one chosen copy: nothing when it is gone from its place.
using CopyOutcome = std::optional<CopyNotDeleted>;

CopyOutcome FromDeletion(const platform::DeletionResult& deletion) {
  switch (deletion.outcome) {
    case platform::DeletionOutcome::Deleted:
      return std::nullopt;
    case platform::DeletionOutcome::Changed:
      // The path is left empty here; the caller fills it from the group.
      return CopyNotDeleted{{}, NotDeletedBecause::ChangedSinceScan, {}};
    case platform::DeletionOutcome::NotPlainFile:
      return CopyNotDeleted{{}, NotDeletedBecause::NotPlainFile, {}};
    case platform::DeletionOutcome::SystemRefused:
      break;
  }
  // Besides SystemRefused, any outcome value outside the listed cases also reaches this return.
  return CopyNotDeleted{{}, NotDeletedBecause::SystemRefused, deletion.error};
}

CopyOutcome FromTrash(const platform::TrashResult& trashed) {
  switch (trashed.outcome) {
    case platform::TrashOutcome::Trashed:
      return std::nullopt;
    case platform::TrashOutcome::Changed:
      return CopyNotDeleted{{}, NotDeletedBecause::ChangedSinceScan, {}};
    case platform::TrashOutcome::NotPlainFile:
      return CopyNotDeleted{{}, NotDeletedBecause::NotPlainFile, {}};
    case platform::TrashOutcome::NoTrash:
      return CopyNotDeleted{{}, NotDeletedBecause::NoTrash, trashed.error};
    case platform::TrashOutcome::SystemRefused:
      break;
  }
  return CopyNotDeleted{{}, NotDeletedBecause::SystemRefused, trashed.error};
}

// Deletes the copy, or moves it to the trash when there is one.
CopyOutcome TakeAway(const DuplicateGroup& group, std::size_t index, platform::Trash* trash) {
  const std::string folder(group.Folder(index));
  const std::string name(group.CopyName(index));
  if (trash != nullptr) return FromTrash(trash->MoveToTrash(folder, name, group.Identity(index)));
  return FromDeletion(platform::DeleteCopy(folder, name, group.Identity(index)));
}

RemovalResult Refuse(RemovalRefusal why) { return {RemovalOutcome::Refused, why, {}}; }

RemovalResult RemoveCopiesBy(DuplicateIndex& groups, std::size_t groupIndex,
                             std::span<const std::size_t> chosen, platform::Trash* trash,
                             const GroupDropHooks& hooks) {
  if (groupIndex >= groups.Count()) {
    return Refuse(RemovalRefusal::NoSuchGroup);
  }
  const DuplicateGroup& group = groups[groupIndex];
  const std::vector<bool> mask = ChosenMask(group.LocationCount(), chosen);
  // An empty choice passes both checks and takes nothing away. For example, 3 locations all chosen
  // are refused, while 3 with none chosen run through to the end.
  const bool anyChosen = std::find(mask.begin(), mask.end(), true) != mask.end();
  if (anyChosen && std::find(mask.begin(), mask.end(), false) == mask.end()) {
    return Refuse(RemovalRefusal::EveryCopyChosen);
  }
  if (anyChosen && !SomeUnchosenCopyStays(group, mask)) {
    return Refuse(RemovalRefusal::NoCopyWouldStay);
  }

  RemovalResult result;
  // From the highest index down: taking a location out moves only those behind it, which the
  // walk has already passed.
  for (std::size_t i = mask.size(); i-- > 0;) {
    if (!mask[i]) continue;
    if (CopyOutcome left = TakeAway(group, i, trash)) {
      // Only higher indices have been removed so far, so i still names this copy.
      left->path = group.FullPath(i);
      result.notDeleted.push_back(std::move(*left));
    } else {
      // Only a copy confirmed gone leaves the group; a copy left in place keeps its location.
      groups.RemoveLocation(groupIndex, i);
    }
  }
  // Copies were collected highest index first, so reversing them gives location order.
  std::reverse(result.notDeleted.begin(), result.notDeleted.end());

  // For example, with 4 locations and 3 chosen, one copy refused leaves 2 and the group is kept.
  // If all 3 are taken, 1 is left and the group is dropped.
  if (groups[groupIndex].LocationCount() >= 2) {
    result.outcome = RemovalOutcome::Kept;
  } else {
    // The hook runs while groupIndex still names the group about to be erased.
    if (hooks.aboutToDrop) hooks.aboutToDrop(groupIndex);
    groups.DeleteGroup(groupIndex);
    if (hooks.dropped) hooks.dropped();
    result.outcome = RemovalOutcome::Dropped;
  }
  return result;
}

}  // namespace

RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen, const GroupDropHooks& hooks) {
  return RemoveCopiesBy(groups, groupIndex, chosen, nullptr, hooks);
}

RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen, platform::Trash& trash,
                           const GroupDropHooks& hooks) {
  return RemoveCopiesBy(groups, groupIndex, chosen, &trash, hooks);
}

}  // namespace corvane
