#pragma once

#include <cstddef>

#include "engine/index/duplicate_group.h"

namespace corvane {

// Whether the file at a copy's location, still the file the scan met, has other names too (hard
// links): removing this name alone frees none of its bytes. Asks the system each time.
bool HeldByOtherNames(const DuplicateGroup& group, std::size_t location);

}  // namespace corvane
