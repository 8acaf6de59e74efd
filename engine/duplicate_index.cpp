#include "engine/duplicate_index.h"

#include <algorithm>
#include <functional>
#include <span>

#include "engine/name_rules.h"
#include "engine/path.h"

namespace corvane {
namespace {

constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;

std::uint64_t HashKey(std::string_view foldedName, std::int64_t size) {
  const std::uint64_t nameHash = std::hash<std::string_view>{}(foldedName);
  return nameHash ^ (static_cast<std::uint64_t>(size) * kGoldenRatio);
}

}  // namespace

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
  return static_cast<std::uint32_t>(groups_.size() - 1);
}

FileToCompare DuplicateIndex::FirstCopyOf(std::uint32_t group) const {
  return {groups_[group].FullPath(0), groups_[group].Identity(0)};
}

std::uint32_t DuplicateIndex::FindFirstWithKey(std::string_view foldedName, std::int64_t size,
                                               std::uint64_t hash) {
  return keyIndex_.Find(hash, [&](std::uint32_t index) {
    const DuplicateGroup& group = groups_[index];
    if (group.Size() != size) return false;
    FoldName(group.FileName(), foldedOther_);
    return foldedOther_ == foldedName;
  });
}

AddOutcome DuplicateIndex::AddEntry(ArenaString name, ArenaString folder, const FileFacts& facts,
                                    const std::atomic<bool>* stop) {
  if (keyIndexStale_) {
    RebuildKeyIndex();
  }
  const std::int64_t size = facts.identity.size;
  FoldName(name.View(), foldedName_);
  const std::uint64_t hash = HashKey(foldedName_, size);
  const std::uint32_t first = FindFirstWithKey(foldedName_, size, hash);
  if (first == GroupKeyIndex::kNone) {
    keyIndex_.Insert(hash, OpenGroup(name, folder, facts));
    return AddOutcome::OpenedGroup;
  }

  const FileToCompare candidate{JoinPath(folder.View(), name.View()), facts.identity};
  comparer_.BeginCandidate(candidate, stop);
  const AddOutcome outcome = nextWithSameKey_.contains(first)
                                 ? JoinAmongMany(first, name, folder, facts)
                                 : JoinOnlyGroup(first, name, folder, facts);
  comparer_.EndCandidate();
  return outcome;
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
  group.AddLocation(MakeLocation(name, group.FileName(), folder, facts));
  if (group.LocationCount() == 2) {
    filesFound_.fetch_add(1, std::memory_order_relaxed);
  }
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
  sameHead_.clear();
  lastWithSameKey_.clear();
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

void DuplicateIndex::RebuildKeyIndex() {
  keyIndex_.Clear();
  nextWithSameKey_.clear();
  for (std::uint32_t index = 0; index < groups_.size(); ++index) {
    const DuplicateGroup& group = groups_[index];
    FoldName(group.FileName(), foldedName_);
    const std::uint64_t hash = HashKey(foldedName_, group.Size());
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

void DuplicateIndex::ClearGroups() {
  groups_.clear();
  nextWithSameKey_.clear();
  keyIndex_.Clear();
  ForgetPrints();
  keyIndexStale_ = false;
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
  decltype(sameHead_)().swap(sameHead_);
  std::unordered_map<std::uint32_t, std::uint32_t>().swap(lastWithSameKey_);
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
