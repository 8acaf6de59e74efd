#pragma once

// The system's reasons as std::error_code: the common ones as the portable errno values, so that
// callers and messages read the same on every system, the rest with Windows' own text.

#include <system_error>

namespace corvane::platform {

std::error_code ErrorFromWin32(unsigned long code);
// The reason the last failed call of this thread gave.
std::error_code LastError();

}  // namespace corvane::platform
