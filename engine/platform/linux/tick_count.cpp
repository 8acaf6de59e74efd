/*
 * Milliseconds on the monotonic clock, kept to their low 32 bits: the count wraps to zero about
 * every 49.7 days.
 */
#include "engine/platform/tick_count.h"

#include <time.h>

namespace corvane::platform {

std::uint32_t GetTickCount() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace corvane::platform
