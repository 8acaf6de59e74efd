/*
 * Keeps one process-wide watcher, which Reached calls at each step and WatchSteps replaces.
 */
#include "engine/platform/windows/removal_steps.h"

#include <utility>

namespace corvane::platform::removal {
namespace {

std::function<void(Step)>& Watcher() {
  static std::function<void(Step)> watcher;
  return watcher;
}

}  // namespace

void WatchSteps(std::function<void(Step)> watcher) { Watcher() = std::move(watcher); }

void Reached(Step step) {
  // Empty until a watcher is set.
  if (Watcher()) Watcher()(step);
}

}  // namespace corvane::platform::removal
