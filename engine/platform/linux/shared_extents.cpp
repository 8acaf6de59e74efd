#include "engine/platform/linux/shared_extents.h"

#include <linux/fiemap.h>

#include <algorithm>
#include <array>
#include <new>

#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

constexpr std::uint32_t kExtentsAtOnce = 64;

// The kernel's request and the room for its answer, laid out as it reads and writes them: the
// header, then the extents.
class ExtentMap {
 public:
  // Asks for the extents of [start, start + length), after writing out what is not on disk yet:
  // until it is, it has no blocks to share.
  fiemap& Ask(std::uint64_t start, std::uint64_t length) {
    fiemap& map = *::new (static_cast<void*>(storage_.data())) fiemap;
    map.fm_start = start;
    map.fm_length = length;
    map.fm_flags = FIEMAP_FLAG_SYNC;
    map.fm_mapped_extents = 0;
    map.fm_extent_count = kExtentsAtOnce;
    map.fm_reserved = 0;
    return map;
  }

 private:
  static constexpr std::size_t kBytes = sizeof(fiemap) + kExtentsAtOnce * sizeof(fiemap_extent);
  alignas(fiemap) std::array<unsigned char, kBytes> storage_{};
};

// Btrfs shares blocks set aside but never written (fallocate) like any other and flags them
// shared; they hold no data, and are left out as holes are.
bool HoldsSharedData(const fiemap_extent& extent) {
  return (extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0 &&
         (extent.fe_flags & FIEMAP_EXTENT_UNWRITTEN) == 0;
}

}  // namespace

std::optional<SharedExtents> SharedBytes(int descriptor, std::int64_t size) {
  const auto end = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
  ExtentMap extents;
  std::uint64_t shared = 0;
  bool encoded = false;
  std::uint64_t start = 0;
  while (start < end) {
    fiemap& map = extents.Ask(start, end - start);
    if (sys::MapExtents(descriptor, map) != 0) return std::nullopt;
    if (map.fm_mapped_extents == 0) break;  // a hole to the end
    const std::uint64_t before = start;
    for (std::uint32_t i = 0; i < map.fm_mapped_extents; ++i) {
      const fiemap_extent& extent = map.fm_extents[i];
      // The last block reaches past the end of the file, and an extent may begin before `start`.
      const std::uint64_t first = extent.fe_logical;
      const std::uint64_t past = first + extent.fe_length;
      const std::uint64_t from = std::max(first, start);
      const std::uint64_t to = std::min(past, end);
      if (HoldsSharedData(extent) && to > from) shared += to - from;
      encoded = encoded || (extent.fe_flags & FIEMAP_EXTENT_ENCODED) != 0;
      start = std::max(start, past);
      if ((extent.fe_flags & FIEMAP_EXTENT_LAST) != 0) start = end;
    }
    if (start == before) break;  // no way forward: the rest is told as not shared
  }
  return SharedExtents{static_cast<std::int64_t>(shared), encoded};
}

}  // namespace corvane::platform
