/*
 * Counts unreadable folders and files under one mutex shared by the walk and grouping threads. At
 * most kExamplesKept items are kept as examples. Files are told apart by device and inode, so
 * repeated tries count once.
 */
#include "engine/scan/unread_items.h"

#include <utility>

namespace corvane {

std::size_t UnreadItems::FileKeyHash::operator()(const FileKey& key) const {
  // Multiplies the inode by a fixed 64-bit constant, with unsigned wraparound, and XORs in the
  // device.
  return static_cast<std::size_t>((key.inode * 0x9E3779B97F4A7C15ULL) ^ key.device);
}

void UnreadItems::AddFolder(std::string_view path, std::error_code reason) {
  const std::lock_guard lock(mutex_);
  ++summary_.folders;
  // Folders are not deduplicated: each call adds one.
  KeepExample(path, reason, true);
}

void UnreadItems::AddFile(std::string_view path, const FileIdentity& identity,
                          std::error_code reason) {
  const std::lock_guard lock(mutex_);
  // insert reports false for a key already met; then neither the count nor the examples change.
  if (!filesMet_.insert({identity.device, identity.inode}).second) return;
  ++summary_.files;
  KeepExample(path, reason, false);
}

void UnreadItems::AddFile(std::string_view path, const FileIdentity& identity, std::string note) {
  const std::lock_guard lock(mutex_);
  if (!filesMet_.insert({identity.device, identity.inode}).second) return;
  ++summary_.files;
  KeepExample(path, {}, false, std::move(note));
}

void UnreadItems::KeepExample(std::string_view path, std::error_code reason, bool isFolder,
                              std::string note) {
  // Every caller holds mutex_; past the cap only the counts grow, and NotShown reports the
  // difference.
  if (summary_.examples.size() < kExamplesKept) {
    summary_.examples.push_back({std::string(path), reason, isFolder, std::move(note)});
  }
}

void UnreadItems::Clear() {
  const std::lock_guard lock(mutex_);
  // Clearing the set too lets a file that failed in an earlier run count again.
  summary_ = {};
  filesMet_.clear();
}

UnreadSummary UnreadItems::Summary() const {
  const std::lock_guard lock(mutex_);
  return summary_;
}

}  // namespace corvane
