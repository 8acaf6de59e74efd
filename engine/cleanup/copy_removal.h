#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/cleanup/copy_left.h"
#include "engine/index/duplicate_index.h"

namespace corvane {

namespace platform {
class Trash;
}

enum class RemovalOutcome {
  Kept,     // the group holds two or more copies and stands where it stood
  Dropped,  // fewer than two copies were left: the group is gone and those behind it moved up
  Refused,  // nothing was deleted and the group is unchanged; RemovalResult::refusal says why
};

enum class RemovalRefusal {
  None,             // not refused
  NoSuchGroup,      // the group is no longer in the index
  EveryCopyChosen,  // no copy would be left
  NoCopyWouldStay,  // none of the copies not chosen is still there as the scan met it
};

struct RemovalResult {
  RemovalOutcome outcome = RemovalOutcome::Kept;
  RemovalRefusal refusal = RemovalRefusal::None;  // set with Refused
  std::vector<CopyLeft> notDeleted;               // in location order
};

// Whoever shows the index hears of a dropped group before and after it goes, as Qt's models must.
struct GroupDropHooks {
  std::function<void(std::size_t group)> aboutToDrop;
  std::function<void()> dropped;
};

// Deletes the copies at the chosen locations of one group and takes their locations out of it;
// drops the group when fewer than two copies remain. A copy is deleted only while it is still the
// regular file the scan met, reached without a symbolic link, and only while a copy that is not
// chosen is still there unchanged, so that the content always keeps a copy.
RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen, const GroupDropHooks& hooks = {});

// The same, with the chosen copies moved to `trash` rather than deleted. A copy whose file system
// has no trash stays where it is, and in its group; it is never deleted instead.
RemovalResult RemoveCopies(DuplicateIndex& groups, std::size_t groupIndex,
                           std::span<const std::size_t> chosen, platform::Trash& trash,
                           const GroupDropHooks& hooks = {});

}  // namespace corvane
