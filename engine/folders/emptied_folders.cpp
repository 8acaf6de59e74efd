/*
 * Works out which folders a cleanup may leave empty and removes them, staying within the given top
 * folders. The constructor counts the copies that the plan sends away from each folder. For each
 * such folder it records it and its ancestors up to the highest top above it, with their identity
 * at that moment. After the cleanup, Emptied compares those counts with the copies still left, and
 * Remove deletes the emptied folders deepest first unless they are protected. WhyLeft then
 * explains why a top folder still stands.
 */
#include "engine/folders/emptied_folders.h"

#include <algorithm>

#include "engine/platform/empty_folder.h"
#include "engine/platform/file_system.h"
#include "engine/platform/path.h"

namespace corvane {

EmptiedFolders::EmptiedFolders(const DuplicateIndex& groups, const CleanupPlan& plan,
                               const std::vector<std::string>& tops)
    : tops_(tops.begin(), tops.end()) {
  // With no tops nothing is learned, so Emptied later finds nothing.
  if (tops_.empty()) return;
  std::unordered_map<std::string_view, std::size_t> planned;
  for (const GroupPlan& entry : plan.groups) {
    // Plan entries that FitsIndex rejects add nothing to the counts.
    if (!FitsIndex(entry, groups)) continue;
    const DuplicateGroup& group = groups[entry.group];
    // Counted by folder: two copies going from /a and one from /b give /a 2 and /b 1.
    for (const std::size_t going : entry.going) ++planned[group.Folder(going)];
  }
  for (const auto& [folder, copies] : planned) {
    // Folders under no top are left out entirely.
    if (const std::optional<std::size_t> top = HighestTop(folder)) Learn(folder, *top, copies);
  }
}

std::optional<std::size_t> EmptiedFolders::HighestTop(std::string_view folder) const {
  std::optional<std::size_t> highest;
  // The climb goes all the way up, so the last top met is the highest. For /a/b/c with tops /a and
  // /a/b it is /a, and its length tells Learn where to stop.
  for (std::optional<std::string_view> path = folder; path; path = ParentFolder(*path)) {
    if (tops_.contains(*path)) highest = path->size();
  }
  return highest;
}

// The folder and those above it up to its top; the ones met before are known with theirs.
void EmptiedFolders::Learn(std::string_view folder, std::size_t highestTop, std::size_t copies) {
  // The climb runs while the path is at least as long as the top's, so the top itself is included
  // and nothing above it.
  for (std::optional<std::string_view> path = folder; path && path->size() >= highestTop;
       path = ParentFolder(*path)) {
    const auto [at, added] = folders_.try_emplace(std::string(*path));
    // Only the folder itself gets the copies; its ancestors keep zero unless copies leave from
    // them directly.
    if (path->size() == folder.size()) at->second.copies += copies;
    // A folder met before already has its chain above it recorded, so the climb ends.
    if (!added) return;
    at->second.highestTop = highestTop;
    platform::NodeStatus status;
    // An identity is kept only for a path that is a directory now; without one, Remove will not
    // delete the folder.
    if (platform::StatPath(at->first, status) && status.kind == platform::EntryKind::Directory) {
      at->second.identity = status.identity;
    }
  }
}

// The folders a copy went from and those above them, the deepest first: a folder's path is
// longer than its parent's.
std::vector<std::string_view> EmptiedFolders::Emptied(const std::vector<CopyLeft>& left) const {
  std::unordered_map<std::string_view, std::size_t> stayed;
  for (const CopyLeft& copy : left) {
    // A copy that is left counts toward its parent folder.
    if (const std::optional<std::string_view> folder = ParentFolder(copy.path)) ++stayed[*folder];
  }
  std::unordered_set<std::string_view> emptied;
  for (const auto& [path, folder] : folders_) {
    const auto kept = stayed.find(path);
    // A folder from which nothing was planned, or where at least as many copies as planned are
    // still left, is not emptied: /a with 2 planned and 2 left stays.
    if (folder.copies == 0 || (kept != stayed.end() && kept->second >= folder.copies)) continue;
    // An emptied folder marks its ancestors as far as its top, and stops at one already marked.
    for (std::optional<std::string_view> at = path; at && at->size() >= folder.highestTop;
         at = ParentFolder(*at)) {
      // The set holds views of folders_' own key strings, found again, so they stay valid while
      // folders_ does.
      if (!emptied.insert(folders_.find(*at)->first).second) break;
    }
  }
  std::vector<std::string_view> deepestFirst(emptied.begin(), emptied.end());
  std::sort(deepestFirst.begin(), deepestFirst.end(), [](std::string_view a, std::string_view b) {
    // Longer paths come first, so a child goes before its parent; ties sort by name.
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  return deepestFirst;
}

std::size_t EmptiedFolders::Remove(const std::vector<CopyLeft>& left,
                                   const ProtectedFolders& protectedFolders) {
  std::size_t removed = 0;
  for (const std::string_view path : Emptied(left)) {
    Folder& folder = folders_.find(path)->second;
    // A protected folder is skipped without a recorded failure.
    if (protectedFolders.Hold(path)) continue;
    // A folder not known before the copies went is not known to be the one they went from.
    const std::error_code reason =
        folder.identity ? platform::RemoveEmptyFolder(std::string(path), *folder.identity)
                        : std::make_error_code(std::errc::no_such_file_or_directory);
    if (reason) {
      // The reason is kept by path for WhyLeft.
      failed_.emplace(path, reason);
    } else {
      folder.removed = true;
      ++removed;
    }
  }
  return removed;
}

std::optional<std::error_code> EmptiedFolders::WhyLeft(const std::string& top) const {
  if (const auto failed = failed_.find(top); failed != failed_.end()) {
    // "No such file or directory", whether a missing identity or a folder already gone, is not
    // given as a reason.
    if (failed->second == std::errc::no_such_file_or_directory) return std::nullopt;
    return failed->second;
  }
  if (const auto known = folders_.find(top); known != folders_.end() && known->second.removed) {
    return std::nullopt;
  }
  // Nothing went from it: what it held is all there still.
  platform::NodeStatus status;
  // A top that no longer exists needs no reason; one still present from which nothing went is
  // reported as not empty.
  if (!platform::StatPath(top, status)) return std::nullopt;
  return std::make_error_code(std::errc::directory_not_empty);
}

}  // namespace corvane
