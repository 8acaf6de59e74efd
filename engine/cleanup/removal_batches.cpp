#include "engine/cleanup/removal_batches.h"

#include <thread>

namespace corvane {
namespace {

bool CancelSet(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// The group's copies in turn; once the kept copy is found changed, the rest are left for that.
void RemoveGroup(GroupRemoval& group, CopyCleaner& cleaner, const std::atomic<bool>* cancel) {
  bool keptChanged = false;
  for (const platform::ScannedCopy& target : group.going) {
    if (keptChanged) {
      group.cleaned.push_back({CopyLeft{{}, LeftBecause::KeptCopyChanged, {}, {}}});
      continue;
    }
    if (CancelSet(cancel)) return;
    CopyCleaned cleaned = cleaner.CleanAway(target, group.kept);
    keptChanged = cleaned.left && cleaned.left->because == LeftBecause::KeptCopyChanged;
    group.cleaned.push_back(std::move(cleaned));
  }
}

}  // namespace

void RemoveBatch(std::vector<GroupRemoval>& batch, CopyCleaner& mine, CopyCleaner& helpers,
                 const std::atomic<bool>* cancel) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](CopyCleaner& cleaner) {
    for (std::size_t i = next++; i < batch.size(); i = next++) {
      RemoveGroup(batch[i], cleaner, cancel);
    }
  };
  const std::jthread helper([&] { work(helpers); });
  work(mine);
}

}  // namespace corvane
