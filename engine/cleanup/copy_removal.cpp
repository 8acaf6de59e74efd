/*
 * Removes chosen copies of one duplicate group, by deletion or through a trash, and updates the
 * index to match. RemoveCopiesBy turns the chosen indices into a mask and refuses when every copy
 * is chosen or no unchosen copy still matches the scan. Otherwise the first unchosen copy that
 * still matches becomes `kept`, and every removal is made against it. Copies the platform leaves
 * in place are reported, and the locations of all others are taken out of the group. One
 * OpenFolders serves both the checks and the removals, and a group left with fewer than two
 * locations is deleted between the drop hooks.
 */
#include "engine/cleanup/copy_removal.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/platform/deletion.h"
#include "engine/platform/trash.h"

namespace corvane {
namespace {

// Indices at or past `locationCount` are ignored, and repeats mark the same slot: chosen {1, 1, 7}
// over three locations gives {false, true, false}.
std::vector<bool> ChosenMask(std::size_t locationCount, std::span<const std::size_t> chosen) {
  std::vector<bool> mask(locationCount, false);
  for (const std::size_t index : chosen) {
    if (index < locationCount) mask[index] = true;
  }
  return mask;
}

platform::ScannedCopy ScannedAt(const DuplicateGroup& group, std::size_t index) {
  return group.Scanned(index);
}

// Any state but AsScanned, such as a missing or replaced file, counts as not staying.
bool StillAsScanned(const DuplicateGroup& group, std::size_t index, platform::OpenFolders& open) {
  return platform::CheckCopy(std::string(group.Folder(index)), std::string(group.CopyName(index)),
                             group.Identity(index), &open)
             .state == platform::CopyState::AsScanned;
}

// The first copy not chosen that is still there as the scan met it.
std::optional<std::size_t> UnchosenCopyThatStays(const DuplicateGroup& group,
                                                 const std::vector<bool>& mask,
                                                 platform::OpenFolders& open) {
  // Walks in location order, so the lowest unchosen index that still matches becomes the copy
  // every removal is made against.
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i] && StillAsScanned(group, i, open)) return i;
  }
  return std::nullopt;
}

// Deletes the copy, or moves it to the trash when there is one, while `kept` stays; nothing when
// it is gone from its place.
std::optional<CopyLeft> TakeAway(const DuplicateGroup& group, std::size_t index,
                                 const platform::ScannedCopy& kept, platform::Trash* trash,
                                 platform::OpenFolders& open) {
  const platform::ScannedCopy copy = ScannedAt(group, index);
  // With a trash there is no fallback to deletion: whatever the trash declines comes back as a
  // CopyLeft.
  if (trash != nullptr) return LeftBy(trash->MoveToTrash(copy, kept, &open));
  return LeftBy(platform::DeleteCopy(copy, kept, &open));
}

// A refusal carries no notDeleted entries, and the index is untouched.
RemovalResult Refuse(RemovalRefusal why) { return {RemovalOutcome::Refused, why, {}}; }

RemovalResult RemoveCopiesBy(DuplicateIndex& groups, std::size_t groupIndex,
                             std::span<const std::size_t> chosen, platform::Trash* trash,
                             const GroupDropHooks& hooks) {
  if (groupIndex >= groups.Count()) {
    return Refuse(RemovalRefusal::NoSuchGroup);
  }
  const DuplicateGroup& group = groups[groupIndex];
  const std::vector<bool> mask = ChosenMask(group.LocationCount(), chosen);
  const bool anyChosen = std::find(mask.begin(), mask.end(), true) != mask.end();
  // With nothing chosen this check is skipped, so an empty selection is not refused.
  if (anyChosen && std::find(mask.begin(), mask.end(), false) == mask.end()) {
    return Refuse(RemovalRefusal::EveryCopyChosen);
  }
  platform::OpenFolders open;
  // When nothing is chosen, no copy is checked and the loop below has nothing to remove.
  const std::optional<std::size_t> stays =
      anyChosen ? UnchosenCopyThatStays(group, mask, open) : std::nullopt;
  if (anyChosen && !stays) {
    return Refuse(RemovalRefusal::NoCopyWouldStay);
  }
  // The default ScannedCopy appears only when nothing is chosen, so it never reaches TakeAway.
  const platform::ScannedCopy kept = stays ? ScannedAt(group, *stays) : platform::ScannedCopy{};

  RemovalResult result;
  // From the highest index down: taking a location out moves only those behind it, which the
  // walk has already passed.
  for (std::size_t i = mask.size(); i-- > 0;) {
    if (!mask[i]) continue;
    if (std::optional<CopyLeft> left = TakeAway(group, i, kept, trash, open)) {
      // The path is read before any lower location is removed, so index `i` still names this copy.
      left->path = group.FullPath(i);
      result.notDeleted.push_back(std::move(*left));
    } else {
      groups.RemoveLocation(groupIndex, i);
    }
  }
  // Entries were gathered from the highest index down, and reversing them restores location order.
  std::reverse(result.notDeleted.begin(), result.notDeleted.end());

  // For example, three locations with two chosen and both removed leave one, so the group is
  // dropped; if one removal was declined, two remain and the group is kept. With nothing chosen, a
  // group that already had fewer than two locations is dropped here too.
  if (groups[groupIndex].LocationCount() >= 2) {
    result.outcome = RemovalOutcome::Kept;
  } else {
    // Either hook may be empty; aboutToDrop sees the index while the group is still there.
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
