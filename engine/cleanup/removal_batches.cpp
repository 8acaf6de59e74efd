#include "engine/cleanup/removal_batches.h"

#include <mutex>
#include <optional>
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

// The groups of a batch not yet begun. The caller's thread takes them from the front, the helper
// from the back: neighbouring groups mostly lie in one folder, and two threads renaming in the
// same folder wait for each other on its lock.
class GroupsLeft {
 public:
  explicit GroupsLeft(std::size_t count) : back_(count) {}

  std::optional<std::size_t> FromFront() {
    const std::lock_guard lock(mutex_);
    if (front_ == back_) return std::nullopt;
    return front_++;
  }

  std::optional<std::size_t> FromBack() {
    const std::lock_guard lock(mutex_);
    if (front_ == back_) return std::nullopt;
    return --back_;
  }

 private:
  std::mutex mutex_;
  std::size_t front_ = 0;
  std::size_t back_;
};

}  // namespace

void RemoveBatch(std::vector<GroupRemoval>& batch, CopyCleaner& mine, CopyCleaner& helpers,
                 const std::atomic<bool>* cancel) {
  GroupsLeft left(batch.size());
  const std::jthread helper([&] {
    while (const std::optional<std::size_t> group = left.FromBack()) {
      RemoveGroup(batch[*group], helpers, cancel);
    }
  });
  while (const std::optional<std::size_t> group = left.FromFront()) {
    RemoveGroup(batch[*group], mine, cancel);
  }
}

}  // namespace corvane
