#include "engine/duplicate_index.h"

#include <algorithm>
#include <functional>

#include "engine/name_rules.h"
#include "engine/path.h"

namespace corvane {
namespace {

std::uint64_t HashKey(std::string_view foldedName, std::int64_t size) {
  const std::uint64_t nameHash = std::hash<std::string_view>{}(foldedName);
  return nameHash ^ (static_cast<std::uint64_t>(size) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

Location DuplicateIndex::MakeLocation(ArenaString name, std::string_view groupName, ArenaString folder,
                               const FileFacts& facts) {
  Location location;
  location.folder = folder;
  if (name.View() != groupName) {
    location.ownName = name;
  }
  location.device = facts.identity.device;
  location.inode = facts.identity.inode;
  location.modifiedNanoseconds = facts.identity.modified.ToNanoseconds();
  return location;
}

std::uint32_t DuplicateIndex::OpenGroup(ArenaString name, ArenaString folder, const FileFacts& facts) {
  groups_.emplace_back(name, facts.identity.size, facts.created,
                       MakeLocation(name, name.View(), folder, facts));
  return static_cast<std::uint32_t>(groups_.size() - 1);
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
  std::uint32_t current = FindFirstWithKey(foldedName_, size, hash);
  if (current == GroupKeyIndex::kNone) {
    keyIndex_.Insert(hash, OpenGroup(name, folder, facts));
    return AddOutcome::OpenedGroup;
  }

  const FileToCompare candidate{JoinPath(folder.View(), name.View()), facts.identity};
  comparer_.BeginCandidate(candidate, stop);
  const AddOutcome outcome = JoinFirstIdentical(current, name, folder, facts);
  comparer_.EndCandidate();
  return outcome;
}

// Walks the groups with the candidate's name and size in list order; opens a group behind the
// last of them when none holds an identical copy.
AddOutcome DuplicateIndex::JoinFirstIdentical(std::uint32_t current, ArenaString name,
                                       ArenaString folder, const FileFacts& facts) {
  for (;;) {
    DuplicateGroup& group = groups_[current];
    // A second path to a file already in the group (a hard link) is not a copy of it.
    if (!group.HoldsFile(facts.identity.device, facts.identity.inode)) {
      const FileToCompare first{group.FullPath(0), group.Identity(0)};
      std::optional<Fingerprint> print = KnownPrint(current);
      const CompareResult result = comparer_.CompareWith(first, print);
      if (print) {
        firstPrints_[current] = *print;
      }
      if (result == CompareResult::Stopped) {
        return AddOutcome::Stopped;
      }
      if (result == CompareResult::Identical) {
        group.AddLocation(MakeLocation(name, group.FileName(), folder, facts));
        if (group.LocationCount() == 2) {
          filesFound_.fetch_add(1, std::memory_order_relaxed);
        }
        return AddOutcome::JoinedGroup;
      }
    }
    const auto next = nextWithSameKey_.find(current);
    if (next == nextWithSameKey_.end()) {
      break;
    }
    current = next->second;
  }
  nextWithSameKey_.emplace(current, OpenGroup(name, folder, facts));
  return AddOutcome::OpenedGroup;
}

std::optional<Fingerprint> DuplicateIndex::KnownPrint(std::uint32_t group) const {
  const auto found = firstPrints_.find(group);
  return found == firstPrints_.end() ? std::nullopt : std::optional<Fingerprint>(found->second);
}

void DuplicateIndex::ForgetGroupIndices() {
  nextWithSameKey_.clear();
  keyIndex_.Clear();
  firstPrints_.clear();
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
  firstPrints_.clear();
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
