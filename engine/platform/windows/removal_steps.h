#pragma once

// The moments inside a removal at which a test may change the files, to show that a change made
// just then does no harm. Nothing watches them outside the tests.

#include <functional>

namespace corvane::platform::removal {

enum class Step {
  CopyChecked,   // the copy is open and checked, still under its own name
  CopySetAside,  // the copy stands under its private name; the kept copy is checked next
};

// Calls `watcher` at each step from now on; an empty one stops watching.
void WatchSteps(std::function<void(Step)> watcher);

void Reached(Step step);

}  // namespace corvane::platform::removal
