#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/content_compare.h"
#include "engine/duplicate_group.h"
#include "engine/group_key_index.h"
#include "engine/string_arena.h"

namespace corvane {

// What the walker knows of a file it accepted.
struct FileFacts {
  FileIdentity identity;  // identity.size is the file's size
  FileTime created;
};

enum class AddOutcome { OpenedGroup, JoinedGroup, Stopped };

// The duplicate index: groups in the order in which they were opened. A file joins the first
// group of its name (letter case aside) and size whose first copy it equals byte for byte.
class DuplicateIndex {
 public:
  std::size_t Count() const { return groups_.size(); }
  bool IsEmpty() const { return groups_.empty(); }
  const DuplicateGroup& operator[](std::size_t index) const { return groups_[index]; }
  DuplicateGroup& operator[](std::size_t index) { return groups_[index]; }
  auto begin() const { return groups_.begin(); }
  auto end() const { return groups_.end(); }

  // Groups that hold two or more copies. May be read on any thread.
  std::int32_t FilesFound() const { return filesFound_.load(std::memory_order_relaxed); }
  const std::atomic<std::int32_t>& FilesFoundCounter() const { return filesFound_; }

  // The store of the groups' names and folders, emptied with the groups. During a run only the
  // walker's thread stores strings; the strings never move.
  StringArena& Strings() { return strings_; }
  // Keep a folder path once for all the files found in it, and a file's name.
  ArenaString AddFolder(std::string_view path) { return strings_.Store(path); }
  ArenaString StoreName(std::string_view name) { return strings_.Store(name); }

  // The grouping rule. A stop seen between two blocks of a comparison leaves the file out of the
  // index.
  AddOutcome AddEntry(ArenaString name, ArenaString folder, const FileFacts& facts,
                      const std::atomic<bool>* stop = nullptr);
  AddOutcome AddEntry(std::string_view name, ArenaString folder, const FileFacts& facts,
                      const std::atomic<bool>* stop = nullptr) {
    return AddEntry(StoreName(name), folder, facts, stop);
  }

  // Empties the index before a run.
  void ClearGroups();
  // Drops every group left with a single copy, keeping the order of the others.
  void PruneGroups();
  // Empties the index and gives its memory back.
  void FreeGroups();
  // Drops one group, as when a removal leaves it with fewer than two copies.
  void DeleteGroup(std::size_t index);
  // Removes one location of a group, keeping FilesFound in step.
  void RemoveLocation(std::size_t group, std::size_t location);

 private:
  std::uint32_t FindFirstWithKey(std::string_view foldedName, std::int64_t size,
                                 std::uint64_t hash);
  std::uint32_t OpenGroup(ArenaString name, ArenaString folder, const FileFacts& facts);
  AddOutcome JoinFirstIdentical(std::uint32_t first, ArenaString name, ArenaString folder,
                                const FileFacts& facts);
  std::optional<Fingerprint> KnownPrint(std::uint32_t group) const;
  // After groups were removed, the indices held by the lookup structures are no longer valid.
  void ForgetGroupIndices();
  void RebuildKeyIndex();
  static Location MakeLocation(ArenaString name, std::string_view groupName, ArenaString folder,
                               const FileFacts& facts);

  std::deque<DuplicateGroup> groups_;
  // The next group with the same folded name and size, in list order, for the few groups that
  // have one.
  std::unordered_map<std::uint32_t, std::uint32_t> nextWithSameKey_;
  GroupKeyIndex keyIndex_;
  // Prints of the first copies that were read during this run, by group index.
  std::unordered_map<std::uint32_t, Fingerprint> firstPrints_;
  bool keyIndexStale_ = false;
  StringArena strings_;
  ContentComparer comparer_;
  std::atomic<std::int32_t> filesFound_{0};
  std::string foldedName_;
  std::string foldedOther_;
};

}  // namespace corvane
