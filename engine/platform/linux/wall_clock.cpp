/*
 * Reads the system's realtime clock and hands back its seconds and nanoseconds as a FileTime.
 */
#include "engine/platform/wall_clock.h"

#include <time.h>

#include <cstdint>

#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {

FileTime WallClock() {
  timespec now{};
  sys::ClockTime(CLOCK_REALTIME, now);
  // Nanoseconds stay below one billion, so narrowing them to 32 bits loses nothing.
  return {now.tv_sec, static_cast<std::int32_t>(now.tv_nsec)};
}

}  // namespace corvane::platform
