/*
 * The system's milliseconds since startup, 32 bits, wrapping after about 49.7 days.
 */
#include "engine/platform/tick_count.h"

#include <windows.h>

namespace corvane::platform {

std::uint32_t GetTickCount() { return ::GetTickCount(); }

}  // namespace corvane::platform
