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
    Oldest,      // the earliest modification time; then the shortest full path
    Newest,      // the latest modification time
    Shortest,    // the shortest full path
    Below,       // the first copy in `folder` or below it
  };
  Kind kind = Kind::FirstFound;
  std::string folder;  // with Below
};

// The location that stays; nothing when the rule names none (no copy below the folder). Ties
// left by the rule go to the copy found first.
std::optional<std::size_t> KeptLocation(const DuplicateGroup& group, const KeepRule& rule);

}  // namespace corvane
