#pragma once

// Deleting or trashing the copies of many groups on two threads. In a large clean-up nearly all
// the time goes to the calls that act on files, and groups do not depend on each other, so the
// groups of a batch are shared out between the caller's thread and a helper. The index is read
// before a batch and written after it, on the caller's thread only.

#include <atomic>
#include <cstddef>
#include <vector>

#include "engine/cleanup/copy_cleaner.h"
#include "engine/platform/scanned_copy.h"

namespace corvane {

// One group's part of a batch.
struct GroupRemoval {
  std::vector<platform::ScannedCopy> going;  // the copies that go, last location first
  platform::ScannedCopy kept;
  // What became of each of `going`, in its order; fewer than `going` when the clean-up was
  // cancelled on the way.
  std::vector<CopyCleaned> cleaned;
};

// Acts on every group of `batch`: `mine` on the caller's thread, `helpers` on a helper thread.
// Each cleaner stays with its thread, so that the folders it holds open are known there. No copy
// is begun once `cancel` is set.
void RemoveBatch(std::vector<GroupRemoval>& batch, CopyCleaner& mine, CopyCleaner& helpers,
                 const std::atomic<bool>* cancel);

}  // namespace corvane
