/*
 * Serves a run's picture decodes from the print store and queues new decodes to be kept for the
 * next run. The constructor lists the store's picture folders below the roots. Recall loads a
 * folder's stored pictures the first time it is asked for, sorts them by name, and marks each
 * picture it looks up as met. Learnt collects settled decodes under a mutex and writes them every
 * kBatch. Finish writes what is left and, after a complete walk, forgets the stored folders never
 * asked for and the stored pictures never looked up.
 */
#include "engine/store/remembered_pictures.h"

#include <algorithm>
#include <utility>

#include "engine/platform/wall_clock.h"
#include "engine/store/remembered_prints.h"

namespace corvane {
namespace {

// Compares whole seconds first and nanoseconds only on a tie: 5 s 900 ns is earlier than 6 s 0 ns,
// while 6 s 10 ns is not earlier than itself.
bool EarlierThan(const FileTime& time, const FileTime& limit) {
  return time.seconds < limit.seconds ||
         (time.seconds == limit.seconds && time.nanoseconds < limit.nanoseconds);
}

}  // namespace

RememberedPictures::RememberedPictures(PrintStore& store, const std::vector<std::string>& roots)
    : store_(store), settled_(platform::WallClock()) {
  // The same rule as for file prints: a picture written within its file system's time step of
  // its decode may hold other pixels under the same identity by the next scan.
  settled_.seconds -= RememberedPrints::kSettledSeconds;
  // Only the folders listed here are ever read back from the store, and Recall gives nothing at
  // all when none were listed.
  for (const std::string& root : roots) {
    for (std::string& folder : store_.PictureFoldersBelow(root)) stored_.insert(std::move(folder));
  }
}

RememberedPictures::~RememberedPictures() = default;

RememberedPictures::Folder& RememberedPictures::FolderOf(std::string_view path) {
  // try_emplace adds an empty Folder on the first call for a path, so the store is read at most
  // once per folder. A folder the store did not list stays empty, and every lookup in it misses.
  auto [found, added] = folders_.try_emplace(std::string(path));
  if (added && stored_.contains(found->first)) {
    found->second.pictures = store_.PicturesIn(path);
    std::sort(found->second.pictures.begin(), found->second.pictures.end(),
              [](const StoredPicture& a, const StoredPicture& b) { return a.name < b.name; });
    // One flag per stored picture, in the same sorted order; Finish reads these flags to forget
    // the pictures never looked up.
    found->second.met.assign(found->second.pictures.size(), false);
  }
  return found->second;
}

std::optional<PictureFacts> RememberedPictures::Recall(std::string_view folder,
                                                       std::string_view name,
                                                       const FileIdentity& identity,
                                                       bool wantPixelHash) {
  if (stored_.empty()) return std::nullopt;
  Folder& stored = FolderOf(folder);
  // This binary search relies on the name order that FolderOf sorted the pictures into.
  const auto found = std::lower_bound(
      stored.pictures.begin(), stored.pictures.end(), name,
      [](const StoredPicture& picture, std::string_view wanted) { return picture.name < wanted; });
  if (found == stored.pictures.end() || found->name != name) return std::nullopt;
  // The picture is marked met before its identity is checked, so Finish does not forget the row of
  // a file that merely changed.
  stored.met[static_cast<std::size_t>(found - stored.pictures.begin())] = true;
  if (found->identity != identity) return std::nullopt;  // another file now: decoded anew
  // A stored row without a pixel hash cannot serve a caller that needs one, so the picture is
  // decoded again.
  if (wantPixelHash && found->facts.pixelHash == 0) return std::nullopt;
  return found->facts;
}

void RememberedPictures::Learnt(LearntPicture picture) {
  // Both the content time and the status-change time must fall before settled_. A picture touched
  // within the time step before the run began is decoded again next time instead of being kept.
  if (!EarlierThan(picture.identity.modified, settled_) ||
      !EarlierThan(picture.identity.changed, settled_)) {
    return;
  }
  const std::lock_guard lock(pendingMutex_);
  pending_.push_back(std::move(picture));
  // The batch is written while the lock is still held, so another thread's Learnt cannot append
  // while the batch is handed to the store and cleared.
  if (pending_.size() >= kBatch) WritePending();
}

void RememberedPictures::WritePending() {
  store_.RememberPictures(pending_);
  pending_.clear();
}

void RememberedPictures::Finish(bool everyFolderRead) {
  {
    const std::lock_guard lock(pendingMutex_);
    WritePending();
  }
  // Pending decodes are written in every case. Forgetting needs a walk that met every folder,
  // because a folder the walk did not read would otherwise look gone.
  if (!everyFolderRead) return;
  std::vector<std::string> gone;
  for (const std::string& folder : stored_) {
    const auto met = folders_.find(folder);
    // A stored folder that Recall never asked for counts as gone, and all of its rows are
    // forgotten in the one call below.
    if (met == folders_.end()) {
      gone.push_back(folder);
      continue;
    }
    const Folder& seen = met->second;
    for (std::size_t i = 0; i < seen.pictures.size(); ++i) {
      if (!seen.met[i]) store_.ForgetPicture(folder, seen.pictures[i].name);
    }
  }
  store_.ForgetPictureFolders(gone);
}

}  // namespace corvane
