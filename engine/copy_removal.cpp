#include "engine/copy_removal.h"

#include <algorithm>
#include <utility>

#include "engine/platform/deletion.h"

namespace corvane {
namespace {

constexpr const char* kEveryCopyChosen =
    "Every copy of this file is selected. Leave at least one copy unselected.";
constexpr const char* kNoCopyWouldStay =
    "None of the copies that would stay is still there as the scan found it, so no copy was "
    "deleted. Scan again to see the files as they are now.";
constexpr const char* kNoSuchGroup = "This group is no longer in the list.";
constexpr const char* kChangedSinceScan = "changed since the scan";
constexpr const char* kNotPlainFile = "not a regular file, or reached through a symbolic link";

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

CopyNotDeleted Describe(std::string path, const platform::DeletionResult& deletion) {
  switch (deletion.outcome) {
    case platform::DeletionOutcome::Changed:
      return {std::move(path), NotDeletedBecause::ChangedSinceScan, kChangedSinceScan};
    case platform::DeletionOutcome::NotPlainFile:
      return {std::move(path), NotDeletedBecause::NotPlainFile, kNotPlainFile};
    case platform::DeletionOutcome::Deleted:
    case platform::DeletionOutcome::SystemRefused:
      break;
  }
  return {std::move(path), NotDeletedBecause::SystemRefused, deletion.error.message()};
}

RemovalResult Refuse(const char* why) { return {RemovalOutcome::Refused, why, {}}; }

}  // namespace

RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen) {
  if (groupIndex >= groups.Count()) {
    return Refuse(kNoSuchGroup);
  }
  const DuplicateGroup& group = groups[groupIndex];
  const std::vector<bool> mask = ChosenMask(group.LocationCount(), chosen);
  const bool anyChosen = std::find(mask.begin(), mask.end(), true) != mask.end();
  if (anyChosen && std::find(mask.begin(), mask.end(), false) == mask.end()) {
    return Refuse(kEveryCopyChosen);
  }
  if (anyChosen && !SomeUnchosenCopyStays(group, mask)) {
    return Refuse(kNoCopyWouldStay);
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
      result.notDeleted.push_back(Describe(group.FullPath(i), deletion));
    }
  }
  std::reverse(result.notDeleted.begin(), result.notDeleted.end());

  if (groups[groupIndex].LocationCount() >= 2) {
    result.outcome = RemovalOutcome::Kept;
  } else {
    groups.DeleteGroup(groupIndex);
    result.outcome = RemovalOutcome::Dropped;
  }
  return result;
}

}  // namespace corvane
