#include "engine/copy_removal.h"

#include <algorithm>
#include <utility>

#include "engine/platform/deletion.h"

namespace corvane {
namespace {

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

bool SomeUnchosenCopyStays(const DuplicateGroup& group, const std::vector<bool>& mask) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i] && StillAsScanned(group, i)) return true;
  }
  return false;
}

CopyNotDeleted NotDeleted(std::string path, const platform::DeletionResult& deletion) {
  switch (deletion.outcome) {
    case platform::DeletionOutcome::Changed:
      return {std::move(path), NotDeletedBecause::ChangedSinceScan, {}};
    case platform::DeletionOutcome::NotPlainFile:
      return {std::move(path), NotDeletedBecause::NotPlainFile, {}};
    case platform::DeletionOutcome::Deleted:
    case platform::DeletionOutcome::SystemRefused:
      break;
  }
  return {std::move(path), NotDeletedBecause::SystemRefused, deletion.error};
}

RemovalResult Refuse(RemovalRefusal why) { return {RemovalOutcome::Refused, why, {}}; }

}  // namespace

RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen, const GroupDropHooks& hooks) {
  if (groupIndex >= groups.Count()) {
    return Refuse(RemovalRefusal::NoSuchGroup);
  }
  const DuplicateGroup& group = groups[groupIndex];
  const std::vector<bool> mask = ChosenMask(group.LocationCount(), chosen);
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
    const platform::DeletionResult deletion = platform::DeleteCopy(
        std::string(group.Folder(i)), std::string(group.CopyName(i)), group.Identity(i));
    if (deletion.outcome == platform::DeletionOutcome::Deleted) {
      groups.RemoveLocation(groupIndex, i);
    } else {
      result.notDeleted.push_back(NotDeleted(group.FullPath(i), deletion));
    }
  }
  std::reverse(result.notDeleted.begin(), result.notDeleted.end());

  if (groups[groupIndex].LocationCount() >= 2) {
    result.outcome = RemovalOutcome::Kept;
  } else {
    if (hooks.aboutToDrop) hooks.aboutToDrop(groupIndex);
    groups.DeleteGroup(groupIndex);
    if (hooks.dropped) hooks.dropped();
    result.outcome = RemovalOutcome::Dropped;
  }
  return result;
}

}  // namespace corvane
