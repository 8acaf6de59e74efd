/*
 * The current UTC time at the system's finest precision, converted by FromFileTime.
 */
#include "engine/platform/wall_clock.h"

#include <windows.h>

#include "engine/platform/windows/handle_facts.h"

namespace corvane::platform {

FileTime WallClock() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return FromFileTime(now);
}

}  // namespace corvane::platform
