#pragma once

#include <cstdint>

namespace corvane::platform {

// A millisecond count that wraps at 2^32, like the classic system tick count.
std::uint32_t GetTickCount();

}  // namespace corvane::platform
