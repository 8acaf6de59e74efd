/*
 * Copies each string, after its four-byte length, into large blocks that are never moved or
 * reused, so returned text stays in place until Clear frees every block.
 */
#include "engine/index/string_arena.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {

ArenaString StringArena::Store(std::string_view text) {
  if (text.size() > UINT32_MAX) {
    throw std::length_error("string too long for the arena");
  }
  const auto length = static_cast<std::uint32_t>(text.size());
  const std::size_t needed = sizeof length + text.size();
  // The old block's leftover room is abandoned, and a string longer than kBlockSize gets a block
  // of exactly its own size.
  if (needed > room_) {
    const std::size_t blockSize = std::max(kBlockSize, needed);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    next_ = blocks_.back().get();
    room_ = blockSize;
  }
  std::memcpy(next_, &length, sizeof length);
  std::memcpy(next_ + sizeof length, text.data(), text.size());
  const char* data = next_ + sizeof length;
  next_ += needed;
  room_ -= needed;
  return ArenaString(data);
}

void StringArena::Clear() {
  blocks_.clear();
  next_ = nullptr;
  room_ = 0;
}

}  // namespace corvane
