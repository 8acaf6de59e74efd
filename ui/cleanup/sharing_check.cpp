#include "ui/cleanup/sharing_check.h"

#include <algorithm>
#include <utility>

#include "engine/cleanup/sharing_probe.h"

namespace corvane {
namespace {

// Every copy of every group against the group's first: the probe then meets every file system
// that holds two copies of a file, whatever the rule keeps.
CleanupPlan EveryPair(const DuplicateIndex& groups) {
  CleanupPlan plan;
  plan.groups.reserve(groups.Count());
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    GroupPlan entry{g, 0, {}};
    for (std::size_t i = 1; i < groups[g].LocationCount(); ++i) entry.going.push_back(i);
    if (!entry.going.empty()) plan.groups.push_back(std::move(entry));
  }
  return plan;
}

}  // namespace

SharingCheck::SharingCheck(const DuplicateIndex& groups, QObject* parent)
    : QObject(parent), groups_(groups) {}

SharingCheck::~SharingCheck() { Wait(); }

void SharingCheck::Start() {
  if (started_) return;
  started_ = true;
  worker_ = std::jthread([this] {
    SharingProbe probe = ProbeSharing(groups_, EveryPair(groups_));
    QMetaObject::invokeMethod(
        this,
        [this, cannot = std::move(probe.cannotShare),
         noneCan = probe.plan.groups.empty()]() mutable {
          cannotShare_ = std::move(cannot);
          noneCan_ = noneCan;
          known_ = true;
          emit Known();
        },
        Qt::QueuedConnection);
  });
}

void SharingCheck::Wait() {
  if (worker_.joinable()) worker_.join();
}

bool SharingCheck::CannotShareOn(std::uint64_t device) const {
  return std::any_of(cannotShare_.begin(), cannotShare_.end(),
                     [device](const FileSystemCannotShare& fs) { return fs.device == device; });
}

}  // namespace corvane
