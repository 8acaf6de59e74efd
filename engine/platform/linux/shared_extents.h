#pragma once

// How many of a file's bytes lie in blocks it shares with another file, as the file system's
// extent map flags them (FIEMAP_EXTENT_SHARED): told before and after a sharing, the difference
// is what the sharing freed.

#include <cstdint>
#include <optional>

namespace corvane::platform {

struct SharedExtents {
  // Bytes in shared extents that hold data: holes and blocks set aside but never written are
  // left out, whatever the file system flags them as.
  std::int64_t bytes = 0;
  // Some extent is stored encoded (Btrfs's compression): its blocks take less room than its bytes.
  bool encoded = false;
};

// The extents of the first `size` bytes of the open file `descriptor`, its dirty pages written
// out first; nothing when the file system keeps no extent map.
std::optional<SharedExtents> SharedBytes(int descriptor, std::int64_t size);

}  // namespace corvane::platform
