#include "engine/platform/mount_watch.h"

#include <fcntl.h>
#include <poll.h>

namespace corvane::platform {

MountWatch::MountWatch() : MountWatch("/proc/self/mounts") {}

MountWatch::MountWatch(const std::string& mountList)
    : descriptor_(::open(mountList.c_str(), O_RDONLY | O_CLOEXEC)) {}

// The kernel marks the list with POLLPRI and POLLERR once after a change, and the poll that
// sees it takes the mark away.
bool MountWatch::Changed() {
  if (!descriptor_.IsOpen()) return false;
  pollfd watched{.fd = descriptor_.Get(), .events = POLLPRI, .revents = 0};
  return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLPRI) != 0;
}

}  // namespace corvane::platform
