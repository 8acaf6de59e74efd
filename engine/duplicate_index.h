#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// group of its name (letter case aside) and size whose first copy it equals byte for byte. Where
// a name and size hold many groups, prints of the first copies spare reading most of them.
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
  // The groups of one key, among those of a key with more than one group, whose first copies
  // begin with the same block; in list order.
  struct SameHeadGroups {
    std::vector<std::uint32_t> groups;
    // The whole-content prints of groups[0, printed), each with its groups in list order. Made
    // only once two or more groups share the first block.
    std::unordered_map<ContentPrint, std::vector<std::uint32_t>, ContentPrintHash> byContent;
    std::size_t printed = 0;

    void Add(std::uint32_t group, const std::optional<ContentPrint>& print);
  };
  struct HeadKey {
    std::uint32_t keyFirst;  // the key's first group
    Fingerprint head;
    friend bool operator==(const HeadKey&, const HeadKey&) = default;
  };
  struct HeadKeyHash {
    std::size_t operator()(const HeadKey& key) const;
  };

  std::uint32_t FindFirstWithKey(std::string_view foldedName, std::int64_t size,
                                 std::uint64_t hash);
  std::uint32_t OpenGroup(ArenaString name, ArenaString folder, const FileFacts& facts);
  FileToCompare FirstCopyOf(std::uint32_t group) const;
  AddOutcome JoinOnlyGroup(std::uint32_t first, ArenaString name, ArenaString folder,
                           const FileFacts& facts);
  AddOutcome JoinAmongMany(std::uint32_t first, ArenaString name, ArenaString folder,
                           const FileFacts& facts);
  // Nothing when no group of these is byte-identical; `contentPrint` gets the candidate's print
  // when one was made.
  std::optional<AddOutcome> JoinSameHead(SameHeadGroups& sameHead, ArenaString name,
                                         ArenaString folder, const FileFacts& facts,
                                         std::optional<ContentPrint>& contentPrint);
  std::optional<AddOutcome> JoinIfIdentical(std::uint32_t index, ArenaString name,
                                            ArenaString folder, const FileFacts& facts);
  std::uint32_t IndexByHead(std::uint32_t first);
  std::optional<Fingerprint> KnownPrint(std::uint32_t group) const;
  void ForgetPrints();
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
  // Prints of the first copies' first blocks that were read during this run, by group index.
  std::unordered_map<std::uint32_t, Fingerprint> firstPrints_;
  // For keys met with more than one group: their groups by first block, and each key's last
  // group, by the key's first group.
  std::unordered_map<HeadKey, SameHeadGroups, HeadKeyHash> sameHead_;
  std::unordered_map<std::uint32_t, std::uint32_t> lastWithSameKey_;
  bool keyIndexStale_ = false;
  StringArena strings_;
  ContentComparer comparer_;
  std::atomic<std::int32_t> filesFound_{0};
  std::string foldedName_;
  std::string foldedOther_;
};

}  // namespace corvane
