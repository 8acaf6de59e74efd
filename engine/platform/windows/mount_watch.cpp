#include "engine/platform/mount_watch.h"

namespace corvane::platform {

// Drive letters come and go through window messages, which the engine does not receive: the
// list is read again only when the window asks.
MountWatch::MountWatch() = default;

MountWatch::MountWatch(const std::string& /*mountList*/) {}

bool MountWatch::Changed() { return false; }

}  // namespace corvane::platform
