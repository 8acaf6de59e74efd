/*
 * Tallies, per folder, how many files the index took and whether it left any out, keyed by the
 * address of the folder's arena string, with the last entry cached because files arrive folder by
 * folder.
 */
#include "engine/store/scanned_folders.h"

namespace corvane {

void ScannedFolders::CountFile(ArenaString folder, AddOutcome outcome) {
  if (counted_.empty() || counted_[last_].folder != folder) {
    const auto [at, added] =
        countedAt_.try_emplace(folder.Address(), static_cast<std::uint32_t>(counted_.size()));
    if (added) counted_.push_back({folder, 0, false});
    last_ = at->second;
  }
  Counted& entry = counted_[last_];
  if (outcome == AddOutcome::OpenedGroup || outcome == AddOutcome::JoinedGroup) {
    ++entry.files;
  } else {
    entry.leftOut = true;
  }
}

void ScannedFolders::Clear() {
  counted_.clear();
  countedAt_.clear();
  last_ = 0;
  leftOut_.clear();
  roots_.clear();
}

}  // namespace corvane
