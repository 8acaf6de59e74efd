#include "engine/store/remembered_prints.h"

#include <algorithm>
#include <iterator>

#include "engine/platform/wall_clock.h"

namespace corvane {
namespace {

bool Before(const FileTime& time, const FileTime& limit) {
  return time.seconds < limit.seconds ||
         (time.seconds == limit.seconds && time.nanoseconds < limit.nanoseconds);
}

// The clock read once, before the run reads anything: every print it learns was read later.
FileTime SettledBefore() {
  FileTime now = platform::WallClock();
  now.seconds -= RememberedPrints::kSettledSeconds;
  return now;
}

}  // namespace

RememberedPrints::RememberedPrints(PrintStore& store, std::atomic<std::int64_t>& reused,
                                   const std::vector<std::string>& roots)
    : store_(store), reused_(reused), settled_(SettledBefore()) {
  for (const std::string& root : roots) {
    for (std::string& folder : store_.FoldersBelow(root)) stored_.insert(std::move(folder));
  }
}

RememberedPrints::Folder& RememberedPrints::FolderOf(std::string_view path) {
  if (last_ != nullptr && lastPath_ == path) return *last_;
  lastPath_ = path;
  auto [found, added] = folders_.try_emplace(lastPath_);
  if (added && stored_.contains(lastPath_)) {
    found->second.files = store_.FilesIn(path);
    std::sort(found->second.files.begin(), found->second.files.end(),
              [](const StoredFile& a, const StoredFile& b) { return a.name < b.name; });
    found->second.met.assign(found->second.files.size(), false);
  }
  last_ = &found->second;
  return *last_;
}

void RememberedPrints::Recall(std::vector<AcceptedFile>& batch) {
  if (stored_.empty()) return;  // nothing to give, and no folder to forget
  for (AcceptedFile& file : batch) {
    const std::string_view path = file.folder.View();
    Recall(FolderOf(path), path, file);
  }
}

void RememberedPrints::Recall(Folder& folder, std::string_view path, AcceptedFile& file) {
  const std::string_view name = file.name.View();
  const auto found = std::lower_bound(
      folder.files.begin(), folder.files.end(), name,
      [](const StoredFile& stored, std::string_view wanted) { return stored.name < wanted; });
  if (found == folder.files.end() || found->name != name) return;
  const auto position = static_cast<std::size_t>(found - folder.files.begin());
  if (folder.met[position]) return;  // a name met twice: the second is not the one kept
  folder.met[position] = true;
  if (found->identity != file.facts.identity) {
    store_.Forget(path, name);  // another file now, or changed: its prints are worth nothing
    return;
  }
  if (!file.facts.headPrint) file.facts.headPrint = found->prints.head;
  file.facts.storedContent = found->prints.content;
  reused_.fetch_add(1, std::memory_order_relaxed);
}

bool RememberedPrints::WorthKeeping(const LearntFile& file) const {
  return file.identity.size >= kSmallestRemembered && Before(file.identity.modified, settled_) &&
         Before(file.identity.changed, settled_);
}

void RememberedPrints::Learnt(std::span<const LearntFile> files) {
  const auto worthKeeping = [this](const LearntFile& file) { return WorthKeeping(file); };
  if (std::all_of(files.begin(), files.end(), worthKeeping)) {
    store_.Remember(files);
    return;
  }
  std::vector<LearntFile> worth;
  std::copy_if(files.begin(), files.end(), std::back_inserter(worth), worthKeeping);
  store_.Remember(worth);
}

void RememberedPrints::Finish(bool everyFolderRead) {
  if (everyFolderRead) {
    for (auto& [path, folder] : folders_) {
      for (std::size_t i = 0; i < folder.files.size(); ++i) {
        if (!folder.met[i]) store_.Forget(path, folder.files[i].name);
      }
    }
    std::vector<std::string> gone;
    for (const std::string& folder : stored_) {
      if (!folders_.contains(folder)) gone.push_back(folder);
    }
    if (!gone.empty()) store_.ForgetFolders(gone);
  }
  store_.Flush();
}

}  // namespace corvane
