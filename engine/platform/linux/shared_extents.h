#pragma once

// How many of a file's bytes lie in blocks it shares with another file, as the file system's
// extent map flags them (FIEMAP_EXTENT_SHARED): told before and after a sharing, the difference
// is what the sharing freed.

#include <cstdint>
#include <optional>

namespace corvane::platform {

// The bytes of the first `size` bytes of the open file `descriptor` that lie in shared extents,
// its dirty pages written out first; nothing when the file system keeps no extent map.
std::optional<std::int64_t> SharedBytes(int descriptor, std::int64_t size);

}  // namespace corvane::platform
