#pragma once

// Tells when a volume is mounted or unmounted, so that the drive list can follow.

#include <string>

#include "engine/platform/file_descriptor.h"

namespace corvane::platform {

class MountWatch {
 public:
  // Watches this process's mounts (on Linux /proc/self/mounts); tests hand in their own list.
  MountWatch();
  explicit MountWatch(const std::string& mountList);

  // The descriptor that an event loop watches for an exceptional condition (POLLPRI), which
  // it shows once after each change of the mounts; -1 where the system offers none.
  int Descriptor() const { return descriptor_.Get(); }
  // Whether the mounts changed since the watch began or was last asked (or last polled by an
  // event loop); never blocks.
  bool Changed();

 private:
  FileDescriptor descriptor_;
};

}  // namespace corvane::platform
