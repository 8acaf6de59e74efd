/*
 * Matches the files a depth-first walk accepts against the prints the store kept for them, holding
 * one chain of open folders at a time. The constructor reads the store's folder list below the
 * roots once and keeps only sorted path hashes, with a met flag per hash. Recall, called in walk
 * order, opens folders onto a stack through FolderOf; FolderOf closes the folders the walk has
 * left and moves their unmatched names into unmet_. Learnt filters what the run read before the
 * store remembers it. Finish closes what is still open and, only after a complete walk, forgets
 * the unmatched files and the folders never reached.
 */
#include "engine/store/remembered_prints.h"

#include <algorithm>
#include <functional>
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
  // Only the seconds change: a clock reading of 100 s 250 ns settles the files last changed before
  // 97 s 250 ns.
  now.seconds -= RememberedPrints::kSettledSeconds;
  return now;
}

std::uint64_t PathHash(std::string_view path) {
  // The standard library's string hash is widened to 64 bits. Two paths may share a hash; the
  // header states what that costs.
  return static_cast<std::uint64_t>(std::hash<std::string_view>{}(path));
}

// Whether `path` is `folder` or lies below it.
bool WithinFolder(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  // The boundary test keeps /a/bc from counting as within /a. The character after the prefix must
  // be a slash, unless the folder already ends with one, as "/" does.
  return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

}  // namespace

RememberedPrints::RememberedPrints(PrintStore& store, std::atomic<std::int64_t>& reused,
                                   const std::vector<std::string>& roots)
    : store_(store), reused_(reused), settled_(SettledBefore()), roots_(roots) {
  for (const std::string& root : roots_) {
    for (const std::string& folder : store_.FoldersBelow(root)) {
      stored_.push_back(PathHash(folder));
    }
  }
  std::sort(stored_.begin(), stored_.end());
  // Sorting and dropping duplicates lets StoredEntry binary search and gives each hash exactly one
  // met flag. Overlapping roots would otherwise list a folder twice.
  stored_.erase(std::unique(stored_.begin(), stored_.end()), stored_.end());
  stored_.shrink_to_fit();
  storedMet_.assign(stored_.size(), false);
}

std::vector<std::uint64_t>::const_iterator RememberedPrints::StoredEntry(
    std::string_view path) const {
  const std::uint64_t hash = PathHash(path);
  const auto found = std::lower_bound(stored_.begin(), stored_.end(), hash);
  return found != stored_.end() && *found == hash ? found : stored_.end();
}

RememberedPrints::OpenFolder& RememberedPrints::FolderOf(std::string_view path) {
  // This is the fast path for the common case of consecutive files in one folder.
  if (!open_.empty() && open_.back().path == path) return open_.back();
  // Pops every open folder that the path is not inside, innermost first. When the walk goes from
  // /r/a to /r/b, /r/a is closed and /r stays open.
  while (!open_.empty() && !WithinFolder(path, open_.back().path)) {
    Close(open_.back());
    open_.pop_back();
  }
  // The check is made again after popping, because the path may be an outer folder still on the
  // stack.
  if (!open_.empty() && open_.back().path == path) return open_.back();
  OpenFolder& folder = open_.emplace_back();
  folder.path = path;
  const auto entry = StoredEntry(path);
  // A folder the store held nothing for is still pushed, with no files, so it takes its place in
  // the chain and all lookups in it miss.
  if (entry == stored_.end()) return folder;
  const auto position = static_cast<std::size_t>(entry - stored_.begin());
  // A folder met again after the walk left it is not recalled a second time, and what it did not
  // meet the first time may be met now: none of it is forgotten.
  if (storedMet_[position]) {
    // The hash is recorded so that Finish does not forget this folder's unmet names.
    metAgain_.push_back(*entry);
    return folder;
  }
  storedMet_[position] = true;
  // The store's rows are read only on the first visit, and are sorted by name for the binary
  // search in Recall.
  folder.files = store_.FilesIn(path);
  std::sort(folder.files.begin(), folder.files.end(),
            [](const StoredFile& a, const StoredFile& b) { return a.name < b.name; });
  folder.met.assign(folder.files.size(), false);
  return folder;
}

void RememberedPrints::Close(OpenFolder& folder) {
  for (std::size_t i = 0; i < folder.files.size(); ++i) {
    // The name is moved out, which is possible because Close runs only just before the folder is
    // popped and its rows are never read again.
    if (!folder.met[i]) unmet_.emplace_back(folder.path, std::move(folder.files[i].name));
  }
}

void RememberedPrints::Recall(std::vector<AcceptedFile>& batch) {
  if (stored_.empty()) return;  // nothing to give, and no folder to forget
  for (AcceptedFile& file : batch) {
    const std::string_view path = file.folder.View();
    Recall(FolderOf(path), path, file);
  }
}

void RememberedPrints::Recall(OpenFolder& folder, std::string_view path, AcceptedFile& file) {
  const std::string_view name = file.name.View();
  const auto found = std::lower_bound(
      folder.files.begin(), folder.files.end(), name,
      [](const StoredFile& stored, std::string_view wanted) { return stored.name < wanted; });
  // A name the store does not hold is simply read by the scan; nothing is recorded for it.
  if (found == folder.files.end() || found->name != name) return;
  const auto position = static_cast<std::size_t>(found - folder.files.begin());
  if (folder.met[position]) return;  // a name met twice: the second is not the one kept
  folder.met[position] = true;
  if (found->identity != file.facts.identity) {
    store_.Forget(path, name);  // another file now, or changed: its prints are worth nothing
    return;
  }
  // A head print already taken this run is kept; only a missing one is filled in from the store.
  if (!file.facts.headPrint) file.facts.headPrint = found->prints.head;
  file.facts.storedContent = found->prints.content;
  // A relaxed add is enough here because the count is only tallied and orders no other memory.
  reused_.fetch_add(1, std::memory_order_relaxed);
}

bool RememberedPrints::WorthKeeping(const LearntFile& file) const {
  // A file is kept only when it holds at least kSmallestRemembered bytes and both of its times
  // fall before settled_. With the limit at 1, empty files are never remembered.
  return file.identity.size >= kSmallestRemembered && Before(file.identity.modified, settled_) &&
         Before(file.identity.changed, settled_);
}

void RememberedPrints::Learnt(std::span<const LearntFile> files) {
  const auto worthKeeping = [this](const LearntFile& file) { return WorthKeeping(file); };
  // When every file qualifies, the span goes to the store as it is, with no copy.
  if (std::all_of(files.begin(), files.end(), worthKeeping)) {
    store_.Remember(files);
    return;
  }
  std::vector<LearntFile> worth;
  std::copy_if(files.begin(), files.end(), std::back_inserter(worth), worthKeeping);
  store_.Remember(worth);
}

void RememberedPrints::Finish(bool everyFolderRead) {
  // Closing the folders that are still open moves their unmatched names into unmet_ before the
  // forgetting below.
  while (!open_.empty()) {
    Close(open_.back());
    open_.pop_back();
  }
  if (everyFolderRead) {
    std::sort(metAgain_.begin(), metAgain_.end());
    for (const auto& [folder, name] : unmet_) {
      // A folder the walk came back to may have met its names on the second visit, so none of its
      // unmet names are forgotten.
      if (!std::binary_search(metAgain_.begin(), metAgain_.end(), PathHash(folder))) {
        store_.Forget(folder, name);
      }
    }
    std::vector<std::string> gone;
    // The store is asked for its folder list a second time only when some stored hash was never
    // reached.
    if (std::find(storedMet_.begin(), storedMet_.end(), false) != storedMet_.end()) {
      for (const std::string& root : roots_) {
        for (std::string& folder : store_.FoldersBelow(root)) {
          const auto entry = StoredEntry(folder);
          if (entry == stored_.end()) continue;  // remembered by this run or another since
          if (!storedMet_[static_cast<std::size_t>(entry - stored_.begin())]) {
            gone.push_back(std::move(folder));
          }
        }
      }
    }
    if (!gone.empty()) store_.ForgetFolders(gone);
  }
  // Both lists are cleared on every Finish, complete or not, so nothing from this run carries into
  // a later Finish.
  unmet_.clear();
  metAgain_.clear();
}

}  // namespace corvane
