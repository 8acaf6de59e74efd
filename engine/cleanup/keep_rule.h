#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/index/duplicate_group.h"

namespace corvane {

// Which copy of a group stays when the others are cleaned up.
struct KeepRule {
  enum class Kind {
    FirstFound,  // the group's first location
    Oldest,      // the earliest modification time
    Newest,      // the latest modification time
    Shortest,    // the shortest full path
    Below,       // a copy in `folder` or below it
  };
  Kind kind = Kind::FirstFound;
  std::string folder;  // with Below
};

// The copy a rule keeps. Where the rule's own measure ties (equal times, equal path lengths,
// several copies below the folder), the copy a person would call the original stays: a name
// without a copy mark, then a path outside backup-like folders (see OriginalLikeness), then, for
// the oldest, the shortest path, and last the copy found first.
struct KeptByRule {
  std::size_t location = 0;
  bool tie = false;  // the rule's own measure tied: the kept copy won on the tie-breakers
};

// Nothing when the rule names no copy (none below the folder).
std::optional<KeptByRule> KeepByRule(const DuplicateGroup& group, const KeepRule& rule);

// The location that stays, as KeepByRule.
std::optional<std::size_t> KeptLocation(const DuplicateGroup& group, const KeepRule& rule);

// Picks among `count` candidates: `measure(i, best)` below zero when i is better by the rule's
// own measure, zero on a tie, which `tieBreak(i, best)` then settles the same way (none keeps the
// first). Shared by the rules for copies and for folders.
template <typename Measure, typename TieBreak>
KeptByRule PickKept(std::size_t count, Measure measure, TieBreak tieBreak) {
  KeptByRule kept;
  for (std::size_t i = 1; i < count; ++i) {
    const int order = measure(i, kept.location);
    if (order < 0) {
      kept = {i, false};
    } else if (order == 0) {
      kept.tie = true;
      if (tieBreak(i, kept.location) < 0) kept.location = i;
    }
  }
  return kept;
}

}  // namespace corvane
