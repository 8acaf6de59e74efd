#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// An open-addressing table from a key's hash to the first group with that key. The table keeps
// only the hash and the group's index; the caller says whether a group's key is the one sought.
class GroupKeyIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  template <typename KeyMatches>
  std::uint32_t Find(std::uint64_t hash, KeyMatches&& matches) const {
    if (slots_.empty()) return kNone;
    const auto shortHash = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.group == kNone) return kNone;
      if (slot.hash == shortHash && matches(slot.group)) return slot.group;
    }
  }

  // The key must not be in the table yet.
  void Insert(std::uint64_t hash, std::uint32_t group);
  void Clear();

 private:
  struct Slot {
    std::uint32_t group = kNone;
    std::uint32_t hash = 0;
  };

  void Grow();
  void Place(Slot slot, std::uint64_t hash);

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace corvane
