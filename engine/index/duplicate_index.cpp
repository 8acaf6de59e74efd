#include "engine/index/duplicate_index.h"

#include <algorithm>
#include <functional>
#include <span>

#include "engine/platform/path.h"
#include "engine/scan/name_rules.h"

namespace corvane {
namespace {

constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;

std::uint64_t HashKey(std::string_view foldedName, std::int64_t size) {
  const std::uint64_t nameHash = std::hash<std::string_view>{}(foldedName);
  return nameHash ^ (static_cast<std::uint64_t>(size) * kGoldenRatio);
}

// Sizes alone: the table takes the low bits, so the high ones are mixed down.
std::uint64_t HashSize(std::int64_t size) {
  std::uint64_t hash = static_cast<std::uint64_t>(size) * kGoldenRatio;
  return hash ^ (hash >> 29U);
}

std::uint64_t HashSizeAndPrint(std::int64_t size, std::uint64_t print) {
  return HashSize(size) ^ print;
}

}  // namespace

FileToCompare DuplicateIndex::CandidateOf(ArenaString name, ArenaString folder,
                                          const FileFacts& facts) {
  candidateRead_ = facts.readInRun;
  return {JoinPath(folder.View(), name.View()),
          facts.identity,
          folder,
          name.View(),
          facts.headPrint,
          facts.storedContent,
          &candidateRead_};
}

void DuplicateIndex::EndCandidate(AddOutcome outcome) {
  comparer_.EndCandidate();
  if (outcome == AddOutcome::OpenedGroup) firstCopyRead_.back() = candidateRead_;
}

std::size_t DuplicateIndex::FileKeyHash::operator()(const FileKey& key) const {
  return static_cast<std::size_t>((key.inode * kGoldenRatio) ^ key.device);
}

void DuplicateIndex::UseAnyName(bool anyName, bool includeEmpty) {
  if (anyName != anyName_) {
    ForgetGroupIndices();
  }
  anyName_ = anyName;
  includeEmpty_ = includeEmpty;
}

// Only files with more than one name are remembered, so the cost follows the hard links met.
bool DuplicateIndex::LeftOutOfAnyName(const FileFacts& facts) {
  if (facts.identity.size == 0 && !includeEmpty_) return true;
  if (facts.linkCount == 1 || facts.identity.inode == 0) return false;
  return !filesWithLinks_.insert({facts.identity.device, facts.identity.inode}).second;
}

std::uint64_t DuplicateIndex::KeyOf(std::string_view name, std::int64_t size) {
  if (anyName_) {
    foldedName_.clear();
    return HashSize(size);
  }
  FoldName(name, foldedName_);
  return HashKey(foldedName_, size);
}

std::size_t DuplicateIndex::HeadKeyHash::operator()(const HeadKey& key) const {
  return static_cast<std::size_t>(key.head ^ (key.keyFirst * kGoldenRatio));
}

void DuplicateIndex::SameHeadGroups::Add(std::uint32_t group,
                                         const std::optional<ContentPrint>& print) {
  groups.push_back(group);
  // A print only joins the table while every group before it is printed, to keep list order.
  if (print && printed + 1 == groups.size()) {
    byContent[*print].push_back(group);
    ++printed;
  }
}

Location DuplicateIndex::MakeLocation(ArenaString name, std::string_view groupName,
                                      ArenaString folder, const FileFacts& facts) {
  Location location;
  location.folder = folder;
  if (name.View() != groupName) {
    location.ownName = name;
  }
  location.device = facts.identity.device;
  location.inode = facts.identity.inode;
  location.modified = facts.identity.modified;
  location.changed = facts.identity.changed;
  return location;
}

std::uint32_t DuplicateIndex::OpenGroup(ArenaString name, ArenaString folder,
                                        const FileFacts& facts) {
  groups_.emplace_back(name, facts.identity.size, facts.created,
                       MakeLocation(name, name.View(), folder, facts));
  const auto opened = static_cast<std::uint32_t>(groups_.size() - 1);
  if (firstCopyRead_.size() <= opened) firstCopyRead_.resize(opened + 1);
  firstCopyRead_[opened] = facts.readInRun;
  // A first block read in this run is in the group's key already; prints from the store spare
  // reading the first copy.
  const bool printsFromStore = facts.storedContent || (facts.headPrint && !facts.readInRun);
  if (keepFirstPrints_ && printsFromStore) {
    if (storedFirstPrints_.size() <= opened) storedFirstPrints_.resize(opened + 1);
    storedFirstPrints_[opened] = {facts.headPrint, facts.storedContent};
  }
  return opened;
}

FileToCompare DuplicateIndex::FirstCopyOf(std::uint32_t group) {
  FileToCompare first{groups_[group].FullPath(0), groups_[group].Identity(0)};
  if (group < firstCopyRead_.size()) first.readInRun = &firstCopyRead_[group];
  if (group < storedFirstPrints_.size()) {
    first.headPrint = storedFirstPrints_[group].head;
    first.storedContent = storedFirstPrints_[group].content;
  }
  return first;
}

std::uint32_t DuplicateIndex::FindFirstWithKey(std::string_view foldedName, std::int64_t size,
                                               std::uint64_t hash) {
  return keyIndex_.Find(hash, [&](std::uint32_t index) {
    const DuplicateGroup& group = groups_[index];
    if (group.Size() != size) return false;
    if (anyName_) return true;
    FoldName(group.FileName(), foldedOther_);
    return foldedOther_ == foldedName;
  });
}

AddOutcome DuplicateIndex::AddEntry(ArenaString name, ArenaString folder, const FileFacts& facts,
                                    const std::atomic<bool>* stop) {
  if (anyName_) {
    return LeftOutOfAnyName(facts) ? AddOutcome::LeftOut : AddAnyName(name, folder, facts, stop);
  }
  if (keyIndexStale_) {
    RebuildKeyIndex();
  }
  const std::int64_t size = facts.identity.size;
  const std::uint64_t hash = KeyOf(name.View(), size);
  const std::uint32_t first = FindFirstWithKey(foldedName_, size, hash);
  if (first == GroupKeyIndex::kNone) {
    keyIndex_.Insert(hash, OpenGroup(name, folder, facts));
    return AddOutcome::OpenedGroup;
  }

  const FileToCompare candidate = CandidateOf(name, folder, facts);
  comparer_.BeginCandidate(candidate, stop);
  const AddOutcome outcome = nextWithSameKey_.contains(first)
                                 ? JoinAmongMany(first, name, folder, facts)
                                 : JoinOnlyGroup(first, name, folder, facts);
  EndCandidate(outcome);
  return outcome;
}

// Only files whose size was met before are read. The second file of a size is compared with the
// first directly; from then on the first block's print narrows the groups down to one, as a rule,
// and for larger files that share their first block, the whole content's print does.
AddOutcome DuplicateIndex::AddAnyName(ArenaString name, ArenaString folder, const FileFacts& facts,
                                      const std::atomic<bool>* stop) {
  if (keyIndexStale_) {
    RebuildKeyIndex();
  }
  const std::int64_t size = facts.identity.size;
  const std::uint64_t hash = HashSize(size);
  const std::uint32_t first = FindFirstWithKey({}, size, hash);
  if (first == GroupKeyIndex::kNone) {
    keyIndex_.Insert(hash, OpenGroup(name, folder, facts));
    return AddOutcome::OpenedGroup;
  }
  const FileToCompare candidate = CandidateOf(name, folder, facts);
  comparer_.BeginCandidate(candidate, stop);
  comparedAlready_ = GroupKeyIndex::kNone;
  comparedContent_.reset();
  const AddOutcome outcome = JoinSameSize(first, name, folder, facts);
  EndCandidate(outcome);
  return outcome;
}

AddOutcome DuplicateIndex::JoinSameSize(std::uint32_t first, ArenaString name, ArenaString folder,
                                        const FileFacts& facts) {
  const std::optional<Fingerprint> head = comparer_.CandidateHeadPrint();
  if (!head) {
    OpenGroup(name, folder, facts);  // unreadable: it equals nothing
    return AddOutcome::OpenedGroup;
  }
  if (const auto joined = JoinFirstOfSize(first, name, folder, facts)) {
    return *joined;
  }
  return JoinByHead(*head, name, folder, facts);
}

// The size's first group was opened without reading; the second file of that size is compared
// with it, which also gives the first copy's first block for the index.
std::optional<AddOutcome> DuplicateIndex::JoinFirstOfSize(std::uint32_t first, ArenaString name,
                                                          ArenaString folder,
                                                          const FileFacts& facts) {
  if (!sizesMetAgain_.insert(first).second) return std::nullopt;
  std::optional<Fingerprint> firstHead;
  // Files beyond one block that differ may yet share their first block: their content prints
  // are made on the way, for the files of that size to come.
  const CompareResult result =
      facts.identity.size > static_cast<std::int64_t>(ContentComparer::kBlockSize)
          ? comparer_.CompareAndPrint(FirstCopyOf(first), firstHead, comparedContent_)
          : comparer_.CompareWith(FirstCopyOf(first), firstHead);
  if (firstHead) {
    headIndex_.Insert(HashSizeAndPrint(facts.identity.size, *firstHead), first);
  }
  if (result == CompareResult::Stopped) return AddOutcome::Stopped;
  if (result == CompareResult::Different) {
    comparedAlready_ = first;
    return std::nullopt;
  }
  AddCopy(groups_[first], name, folder, facts);
  return AddOutcome::JoinedGroup;
}

AddOutcome DuplicateIndex::JoinByHead(Fingerprint head, ArenaString name, ArenaString folder,
                                      const FileFacts& facts) {
  const std::int64_t size = facts.identity.size;
  const std::uint64_t hash = HashSizeAndPrint(size, head);
  // A file of one block is told apart by its first block's print already.
  if (size <= static_cast<std::int64_t>(ContentComparer::kBlockSize)) {
    if (const auto joined = JoinFirstIdentical(headIndex_, hash, name, folder, facts)) {
      return *joined;
    }
    // Filed by its bytes as last read: a print made on the way may be older than them.
    const std::uint32_t opened = OpenGroup(name, folder, facts);
    if (const std::optional<Fingerprint> now = comparer_.CandidateHeadPrint()) {
      headIndex_.Insert(HashSizeAndPrint(size, *now), opened);
    }
    return AddOutcome::OpenedGroup;
  }
  // Larger files: the index holds the first group of each first block. A false match of the
  // table's short hash only costs reading; the bytes decide.
  const std::uint32_t sameHead =
      headIndex_.Find(hash, [&](std::uint32_t group) { return groups_[group].Size() == size; });
  if (sameHead == GroupKeyIndex::kNone) {
    headIndex_.Insert(hash, OpenGroup(name, folder, facts));
    return AddOutcome::OpenedGroup;
  }
  return JoinByContent(sameHead, name, folder, facts);
}

// Files that begin alike. While one group has that beginning, the file is compared with it
// directly; once two have, each is known by the print of its whole content, made once.
AddOutcome DuplicateIndex::JoinByContent(std::uint32_t sameHead, ArenaString name,
                                         ArenaString folder, const FileFacts& facts) {
  const std::int64_t size = facts.identity.size;
  if (!contentPrinted_.contains(sameHead)) {
    std::optional<ContentPrint> firstContent = comparedContent_;
    if (sameHead != comparedAlready_) {
      std::optional<Fingerprint> head;
      const CompareResult result =
          comparer_.CompareAndPrint(FirstCopyOf(sameHead), head, firstContent);
      if (result == CompareResult::Stopped) return AddOutcome::Stopped;
      if (result == CompareResult::Identical) {
        AddCopy(groups_[sameHead], name, folder, facts);
        return AddOutcome::JoinedGroup;
      }
    }
    contentPrinted_.insert(sameHead);
    // A first copy that cannot be read equals nothing and stays out.
    if (firstContent) {
      contentIndex_.Insert(HashSizeAndPrint(size, firstContent->low), sameHead);
    }
  }
  ContentPrint print;
  const PrintResult printed = comparer_.CandidateContentPrint(print);
  if (printed == PrintResult::Stopped) return AddOutcome::Stopped;
  if (printed == PrintResult::Unreadable) {
    OpenGroup(name, folder, facts);
    return AddOutcome::OpenedGroup;
  }
  const std::uint64_t hash = HashSizeAndPrint(size, print.low);
  if (const auto joined = JoinFirstIdentical(contentIndex_, hash, name, folder, facts)) {
    return *joined;
  }
  const std::uint32_t opened = OpenGroup(name, folder, facts);
  contentIndex_.Insert(hash, opened);
  contentPrinted_.insert(opened);
  return AddOutcome::OpenedGroup;
}

std::optional<AddOutcome> DuplicateIndex::JoinFirstIdentical(const GroupKeyIndex& table,
                                                             std::uint64_t hash, ArenaString name,
                                                             ArenaString folder,
                                                             const FileFacts& facts) {
  bool stopped = false;
  const std::uint32_t identical = table.Find(hash, [&](std::uint32_t group) {
    if (group == comparedAlready_ || groups_[group].Size() != facts.identity.size) return false;
    std::optional<Fingerprint> print;
    const CompareResult result = comparer_.CompareWith(FirstCopyOf(group), print);
    stopped = result == CompareResult::Stopped;
    return result != CompareResult::Different;
  });
  if (stopped) return AddOutcome::Stopped;
  if (identical == GroupKeyIndex::kNone) return std::nullopt;
  AddCopy(groups_[identical], name, folder, facts);
  return AddOutcome::JoinedGroup;
}

void DuplicateIndex::AddCopy(DuplicateGroup& group, ArenaString name, ArenaString folder,
                             const FileFacts& facts) {
  Location location = MakeLocation(name, group.FileName(), folder, facts);
  location.joinedByStoredPrint = comparer_.MatchedByStoredPrint();
  group.AddLocation(location);
  if (group.LocationCount() == 2) {
    filesFound_.fetch_add(1, std::memory_order_relaxed);
  }
}

// The key's one group is compared directly; a file that differs opens the key's second group.
AddOutcome DuplicateIndex::JoinOnlyGroup(std::uint32_t first, ArenaString name, ArenaString folder,
                                         const FileFacts& facts) {
  if (const auto joined = JoinIfIdentical(first, name, folder, facts)) {
    return *joined;
  }
  const std::uint32_t opened = OpenGroup(name, folder, facts);
  nextWithSameKey_.emplace(first, opened);
  if (const auto head = comparer_.CandidateHeadPrint()) {
    firstPrints_.emplace(opened, *head);
  }
  return AddOutcome::OpenedGroup;
}

// With many groups of one name and size, comparing with each in turn costs a read per group.
// Only the groups whose first copy begins with the candidate's first block are worth a look, and
// among several of those, only the ones whose whole content prints alike; the first of these that
// is byte-identical takes the file, as if every group had been compared in list order.
AddOutcome DuplicateIndex::JoinAmongMany(std::uint32_t first, ArenaString name, ArenaString folder,
                                         const FileFacts& facts) {
  const std::uint32_t last = IndexByHead(first);
  const std::optional<Fingerprint> head = comparer_.CandidateHeadPrint();
  std::optional<ContentPrint> contentPrint;
  if (head) {
    const auto sameHead = sameHead_.find({first, *head});
    if (sameHead != sameHead_.end()) {
      if (const auto joined = JoinSameHead(sameHead->second, name, folder, facts, contentPrint)) {
        return *joined;
      }
    }
  }
  const std::uint32_t opened = OpenGroup(name, folder, facts);
  nextWithSameKey_.emplace(last, opened);
  lastWithSameKey_[first] = opened;
  if (head) {
    sameHead_[{first, *head}].Add(opened, contentPrint);
  }
  return AddOutcome::OpenedGroup;
}

std::optional<AddOutcome> DuplicateIndex::JoinSameHead(SameHeadGroups& sameHead, ArenaString name,
                                                       ArenaString folder, const FileFacts& facts,
                                                       std::optional<ContentPrint>& contentPrint) {
  std::span<const std::uint32_t> worthComparing = sameHead.groups;
  // A file of one block is told apart by its first block's print already.
  if (facts.identity.size > static_cast<std::int64_t>(ContentComparer::kBlockSize) &&
      sameHead.groups.size() > 1) {
    for (; sameHead.printed < sameHead.groups.size(); ++sameHead.printed) {
      const std::uint32_t group = sameHead.groups[sameHead.printed];
      ContentPrint print;
      const PrintResult result = comparer_.ContentPrintOf(FirstCopyOf(group), print);
      if (result == PrintResult::Stopped) return AddOutcome::Stopped;
      // A first copy that cannot be read equals nothing.
      if (result == PrintResult::Printed) sameHead.byContent[print].push_back(group);
    }
    ContentPrint print;
    const PrintResult result = comparer_.CandidateContentPrint(print);
    if (result == PrintResult::Stopped) return AddOutcome::Stopped;
    if (result == PrintResult::Unreadable) return std::nullopt;
    contentPrint = print;
    const auto samePrint = sameHead.byContent.find(print);
    if (samePrint == sameHead.byContent.end()) return std::nullopt;
    worthComparing = samePrint->second;
  }
  // Equal prints are only a hint; the bytes decide.
  for (const std::uint32_t group : worthComparing) {
    if (const auto joined = JoinIfIdentical(group, name, folder, facts)) {
      return joined;
    }
  }
  return std::nullopt;
}

std::optional<AddOutcome> DuplicateIndex::JoinIfIdentical(std::uint32_t index, ArenaString name,
                                                          ArenaString folder,
                                                          const FileFacts& facts) {
  DuplicateGroup& group = groups_[index];
  // A second path to a file already in the group (a hard link) is not a copy of it.
  if (group.HoldsFile(facts.identity.device, facts.identity.inode)) {
    return std::nullopt;
  }
  std::optional<Fingerprint> print = KnownPrint(index);
  const CompareResult result = comparer_.CompareWith(FirstCopyOf(index), print);
  if (print) {
    firstPrints_[index] = *print;
  }
  if (result == CompareResult::Stopped) {
    return AddOutcome::Stopped;
  }
  if (result == CompareResult::Different) {
    return std::nullopt;
  }
  AddCopy(group, name, folder, facts);
  return AddOutcome::JoinedGroup;
}

// Sorts the groups of a key by their first block, the first time the key is met with more than
// one group; returns the key's last group.
std::uint32_t DuplicateIndex::IndexByHead(std::uint32_t first) {
  if (const auto known = lastWithSameKey_.find(first); known != lastWithSameKey_.end()) {
    return known->second;
  }
  std::uint32_t current = first;
  for (;;) {
    std::optional<Fingerprint> head = KnownPrint(current);
    Fingerprint print = 0;
    if (!head && comparer_.HeadPrintOf(FirstCopyOf(current), print) == PrintResult::Printed) {
      head = print;
    }
    // A first copy that cannot be read equals nothing and stays out.
    if (head) {
      sameHead_[{first, *head}].Add(current, std::nullopt);
    }
    const auto next = nextWithSameKey_.find(current);
    if (next == nextWithSameKey_.end()) break;
    current = next->second;
  }
  lastWithSameKey_.emplace(first, current);
  return current;
}

std::optional<Fingerprint> DuplicateIndex::KnownPrint(std::uint32_t group) const {
  const auto found = firstPrints_.find(group);
  return found == firstPrints_.end() ? std::nullopt : std::optional<Fingerprint>(found->second);
}

void DuplicateIndex::ForgetPrints() {
  firstPrints_.clear();
  storedFirstPrints_.clear();
  firstCopyRead_.clear();
  sameHead_.clear();
  lastWithSameKey_.clear();
  sizesMetAgain_.clear();
  headIndex_.Clear();
  contentIndex_.Clear();
  contentPrinted_.clear();
}

void DuplicateIndex::ForgetGroupIndices() {
  // Already forgotten, and nothing is added before AddEntry rebuilds them: clearing the tables
  // again would cost their whole size for every group a clean-up drops.
  if (keyIndexStale_) return;
  nextWithSameKey_.clear();
  keyIndex_.Clear();
  ForgetPrints();
  keyIndexStale_ = true;
}

// Under the any-name rule only the sizes come back: the tables by content serve one run, and no
// file is added after the groups were pruned.
void DuplicateIndex::RebuildKeyIndex() {
  keyIndex_.Clear();
  nextWithSameKey_.clear();
  for (std::uint32_t index = 0; index < groups_.size(); ++index) {
    const DuplicateGroup& group = groups_[index];
    const std::uint64_t hash = KeyOf(group.FileName(), group.Size());
    std::uint32_t current = FindFirstWithKey(foldedName_, group.Size(), hash);
    if (current == GroupKeyIndex::kNone) {
      keyIndex_.Insert(hash, index);
      continue;
    }
    for (auto next = nextWithSameKey_.find(current); next != nextWithSameKey_.end();
         next = nextWithSameKey_.find(current)) {
      current = next->second;
    }
    nextWithSameKey_.emplace(current, index);
  }
  keyIndexStale_ = false;
}

void DuplicateIndex::DoneAdding() { comparer_.ReleaseFolder(); }

void DuplicateIndex::ClearGroups() {
  comparer_.ReleaseFolder();
  groups_.clear();
  nextWithSameKey_.clear();
  keyIndex_.Clear();
  ForgetPrints();
  keyIndexStale_ = false;
  filesWithLinks_.clear();
  strings_.Clear();
  filesFound_.store(0);
}

void DuplicateIndex::PruneGroups() {
  std::erase_if(groups_, [](const DuplicateGroup& group) { return group.LocationCount() == 1; });
  ForgetGroupIndices();
}

void DuplicateIndex::FreeGroups() {
  ClearGroups();
  std::deque<DuplicateGroup>().swap(groups_);
  std::unordered_map<std::uint32_t, std::uint32_t>().swap(nextWithSameKey_);
  std::unordered_map<std::uint32_t, Fingerprint>().swap(firstPrints_);
  std::vector<FilePrints>().swap(storedFirstPrints_);
  std::deque<bool>().swap(firstCopyRead_);
  decltype(sameHead_)().swap(sameHead_);
  std::unordered_map<std::uint32_t, std::uint32_t>().swap(lastWithSameKey_);
  decltype(filesWithLinks_)().swap(filesWithLinks_);
  decltype(sizesMetAgain_)().swap(sizesMetAgain_);
  decltype(contentPrinted_)().swap(contentPrinted_);
}

void DuplicateIndex::DeleteGroup(std::size_t index) {
  if (groups_[index].LocationCount() >= 2) {
    --filesFound_;
  }
  groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(index));
  ForgetGroupIndices();
}

void DuplicateIndex::RemoveLocation(std::size_t group, std::size_t location) {
  DuplicateGroup& copyset = groups_[group];
  if (copyset.LocationCount() == 2) {
    --filesFound_;
  }
  copyset.RemoveLocation(location);
}

}  // namespace corvane
