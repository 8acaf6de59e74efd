#include "engine/index/group_key_index.h"

#include <utility>

namespace corvane {

void GroupKeyIndex::Insert(std::uint64_t hash, std::uint32_t group) {
  // Kept at most 70% full so that probe runs stay short.
  if ((used_ + 1) * 10 > slots_.size() * 7) {
    Grow();
  }
  Place(Slot{group, static_cast<std::uint32_t>(hash)}, hash);
  ++used_;
}

void GroupKeyIndex::Clear() {
  std::vector<Slot>().swap(slots_);
  mask_ = 0;
  used_ = 0;
}

void GroupKeyIndex::Place(Slot slot, std::uint64_t hash) {
  std::size_t i = hash & mask_;
  while (slots_[i].group != kNone) {
    i = (i + 1) & mask_;
  }
  slots_[i] = slot;
}

void GroupKeyIndex::Grow() {
  std::vector<Slot> old =
      std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 1024 : slots_.size() * 2));
  mask_ = slots_.size() - 1;
  // Only the low 32 bits of each hash are kept; the table is never larger than 2^32 slots.
  for (const Slot& slot : old) {
    if (slot.group != kNone) {
      Place(slot, slot.hash);
    }
  }
}

}  // namespace corvane
