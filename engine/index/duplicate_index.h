#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/index/duplicate_group.h"
#include "engine/index/group_key_index.h"
#include "engine/index/string_arena.h"
#include "engine/scan/content_compare.h"
#include "engine/scan/unread_items.h"

namespace corvane {

// What the walker knows of a file it accepted.
struct FileFacts {
  FileIdentity identity;  // identity.size is the file's size
  FileTime created;
  std::uint32_t linkCount = 1;  // 0 when unknown
  // Its bytes were read in this run on the way to the index, and the file counted as read then.
  bool readInRun = false;
  // The print of the first block, where it was read on the way to the index or kept by the
  // print store.
  std::optional<Fingerprint> headPrint{};
  // The print of the whole content, where the print store kept it for this identity.
  std::optional<ContentPrint> storedContent{};
};

// LeftOut: the file takes no part in the rule (an empty file, or a further name of a file met).
enum class AddOutcome { OpenedGroup, JoinedGroup, Stopped, LeftOut };

// The duplicate index: groups in the order in which they were opened. A file joins the first
// group of its name (letter case aside) and size whose first copy it equals byte for byte. Where
// a name and size hold many groups, prints of the first copies spare reading most of them.
//
// Under the any-name rule the key is the size alone. A file reached by several names is one
// file: the first name met stands for it and the others are left out, as are empty files unless
// asked for.
class DuplicateIndex {
 public:
  // Set between runs; kept until changed.
  void UseAnyName(bool anyName, bool includeEmpty);
  bool AnyName() const { return anyName_; }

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

  // Where the files that could not be read for a comparison are recorded; none when null.
  void NoteUnreadIn(UnreadItems* unread) { comparer_.NoteUnreadIn(unread); }
  // Where the prints of the files read go, and where the bytes read are counted; none when null.
  void RecordPrintsIn(PrintSink* sink) {
    comparer_.RecordPrintsIn(sink);
    keepFirstPrints_ = sink != nullptr;
  }
  void CountBytesIn(std::atomic<std::int64_t>* counter) { comparer_.CountBytesIn(counter); }
  // Where the files read are counted, each once however often it is read; none when null.
  void CountFilesIn(std::atomic<std::int64_t>* counter) { comparer_.CountFilesIn(counter); }

  // After the last AddEntry of a run: nothing the index reads stays open.
  void DoneAdding();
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

  struct FileKey {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FileKey&, const FileKey&) = default;
  };
  struct FileKeyHash {
    std::size_t operator()(const FileKey& key) const;
  };

  bool LeftOutOfAnyName(const FileFacts& facts);
  AddOutcome AddAnyName(ArenaString name, ArenaString folder, const FileFacts& facts,
                        const std::atomic<bool>* stop);
  AddOutcome JoinSameSize(std::uint32_t first, ArenaString name, ArenaString folder,
                          const FileFacts& facts);
  std::optional<AddOutcome> JoinFirstOfSize(std::uint32_t first, ArenaString name,
                                            ArenaString folder, const FileFacts& facts);
  AddOutcome JoinByHead(Fingerprint head, ArenaString name, ArenaString folder,
                        const FileFacts& facts);
  AddOutcome JoinByContent(std::uint32_t sameHead, ArenaString name, ArenaString folder,
                           const FileFacts& facts);
  // The first group in `table` under `hash` whose first copy the candidate equals byte for byte.
  std::optional<AddOutcome> JoinFirstIdentical(const GroupKeyIndex& table, std::uint64_t hash,
                                               ArenaString name, ArenaString folder,
                                               const FileFacts& facts);
  void AddCopy(DuplicateGroup& group, ArenaString name, ArenaString folder, const FileFacts& facts);
  // The folded name, or nothing under the any-name rule, and the key's hash.
  std::uint64_t KeyOf(std::string_view name, std::int64_t size);
  std::uint32_t FindFirstWithKey(std::string_view foldedName, std::int64_t size,
                                 std::uint64_t hash);
  std::uint32_t OpenGroup(ArenaString name, ArenaString folder, const FileFacts& facts);
  FileToCompare FirstCopyOf(std::uint32_t group);
  // The file met, as the comparisons read it, its reading noted in candidateRead_.
  FileToCompare CandidateOf(ArenaString name, ArenaString folder, const FileFacts& facts);
  // Ends the comparisons of the file met: whether it was read goes on with the group it opened.
  void EndCandidate(AddOutcome outcome);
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
  // With a print store: the prints known of the first copies before the run read them, by group
  // index, for the groups that have them.
  std::vector<FilePrints> storedFirstPrints_;
  // Whether each group's first copy was read in this run, by group index, and whether the file
  // being compared was: a file is counted as read once, at the read that sets its flag. A deque,
  // so that the flags stay in place while groups are opened.
  std::deque<bool> firstCopyRead_;
  bool candidateRead_ = false;
  bool keepFirstPrints_ = false;
  // For keys met with more than one group: their groups by first block, and each key's last
  // group, by the key's first group.
  std::unordered_map<HeadKey, SameHeadGroups, HeadKeyHash> sameHead_;
  std::unordered_map<std::uint32_t, std::uint32_t> lastWithSameKey_;
  bool keyIndexStale_ = false;
  bool anyName_ = false;
  bool includeEmpty_ = false;
  // Under the any-name rule: the files with more than one name met in this run; the sizes met
  // more than once, by their first group, whose first block is then in headIndex_; the groups
  // by size and first block (for files of more than one block, only the first group of each);
  // the groups of files beyond one block that share their size and first block with another
  // group, by size and whole content. Only the first two hold an entry per group, and that of
  // eight bytes.
  std::unordered_set<FileKey, FileKeyHash> filesWithLinks_;
  std::unordered_set<std::uint32_t> sizesMetAgain_;
  GroupKeyIndex headIndex_;
  GroupKeyIndex contentIndex_;
  std::unordered_set<std::uint32_t> contentPrinted_;
  // The group whose first copy the candidate was found to differ from, and that copy's content
  // print when the comparison made it.
  std::uint32_t comparedAlready_ = GroupKeyIndex::kNone;
  std::optional<ContentPrint> comparedContent_;
  StringArena strings_;
  ContentComparer comparer_;
  std::atomic<std::int32_t> filesFound_{0};
  std::string foldedName_;
  std::string foldedOther_;
};

}  // namespace corvane
