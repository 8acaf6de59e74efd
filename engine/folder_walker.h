#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include <atomic>

#include "engine/accepted_file_queue.h"
#include "engine/platform/file_system.h"
#include "engine/scan_options.h"
#include "engine/scan_state.h"
#include "engine/string_arena.h"

namespace corvane {

// Walks a folder depth first, applies the skip rules and the filters, and hands every accepted
// file, in walk order, to the queue that feeds the index. Stays on the file system of its root
// and walks no folder twice in a run. It stores the names and folders of accepted files in
// `strings` and reads `filesFound`, the index's count of groups, for its progress reports; the
// index itself it never sees, as the grouping thread changes it at the same time.
class FolderWalker {
 public:
  FolderWalker(StringArena& strings, const std::atomic<std::int32_t>& filesFound,
               AcceptedFileQueue& accepted, ScanState& state, const ScanOptions& options,
               const ScanHooks& hooks);

  void RecursiveScan(const std::string& root);

 private:
  struct FolderKey {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
  };
  struct FolderKeyHash {
    std::size_t operator()(const FolderKey& key) const {
      return std::hash<std::uint64_t>{}(key.inode * 31 + key.device);
    }
  };

  void Walk(platform::Directory& directory, const std::string& folder);
  void WalkSubfolder(platform::Directory& parent, const platform::DirectoryEntry& entry,
                     const std::string& folder, const platform::NodeStatus* asked);
  bool AcceptFile(const platform::Directory& directory, const platform::DirectoryEntry& entry,
                  platform::NodeStatus& status, bool statusAsked) const;
  bool OnRootFileSystem(const platform::NodeStatus& status) const;
  bool FirstVisit(const platform::NodeStatus& status);
  void ShowProgressWhenDue();
  std::uint32_t Tick() const;
  bool StopRequested() const { return state_.stopRequested.load(std::memory_order_relaxed); }

  StringArena& strings_;
  const std::atomic<std::int32_t>& filesFound_;
  AcceptedFileQueue& accepted_;
  ScanState& state_;
  const ScanOptions options_;
  const ScanHooks& hooks_;
  std::unordered_set<FolderKey, FolderKeyHash> walked_;
  platform::NodeStatus rootStatus_;
  bool askDosAttributes_ = false;
};

}  // namespace corvane
