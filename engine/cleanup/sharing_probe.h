#pragma once

// Before a clean-up that shares blocks: which file systems of its copies cannot, asked once each,
// so that the user hears of them before anything is done, and is asked only about the copies that
// can be shared.

#include <vector>

#include "engine/cleanup/cleanup_plan.h"
#include "engine/cleanup/sharing_support.h"
#include "engine/index/duplicate_index.h"

namespace corvane {

struct SharingProbe {
  CleanupPlan plan;  // the plan given, less the copies on file systems that cannot share
  std::vector<FileSystemCannotShare> cannotShare;  // with the copies taken out of the plan
};

// Asks each file system of the plan, on its first pair of copies still as the scan met them,
// whether it can share blocks between files, with a request that changes nothing. A copy on
// another file system than its kept copy stays in the plan, to be refused as that.
SharingProbe ProbeSharing(const DuplicateIndex& groups, const CleanupPlan& plan);

}  // namespace corvane
