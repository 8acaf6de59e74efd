#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/index/string_arena.h"
#include "engine/platform/file_system.h"
#include "engine/scan/accepted_file_queue.h"
#include "engine/scan/scan_options.h"
#include "engine/scan/scan_state.h"

namespace corvane {

// Walks a folder depth first, applies the skip rules and the filters, and hands every accepted
// file, in walk order, to the queue that feeds the index. Stays on the file system of its root,
// walks no folder twice in a run and never enters the desktop's trash. It stores the names and
// folders of accepted files in `strings` and reads `filesFound`, the index's count of groups, for
// its progress reports; the index itself it never sees, as the grouping thread changes it at the
// same time.
//
// The walk keeps its folders on a stack of its own, so any depth fits, and holds at most
// kMaxOpenFolders of them open: a folder that gives its descriptor back keeps the rest of its
// listing in memory and is opened again, through its child's "..", when the walk returns to it.
class FolderWalker {
 public:
  static constexpr std::size_t kMaxOpenFolders = 64;

  FolderWalker(StringArena& strings, const std::atomic<std::int32_t>& filesFound,
               AcceptedFileQueue& accepted, ScanState& state, const ScanOptions& options,
               const ScanHooks& hooks);

  // A root walked, and the folder met there.
  struct WalkedRoot {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  void RecursiveScan(const std::string& root);
  std::vector<WalkedRoot> TakeWalkedRoots() { return std::move(walkedRoots_); }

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
  struct ListedEntry {
    std::string name;
    platform::EntryKind kind;
  };
  // One folder on the walk's stack. Its path is the start of path_, `pathLength` bytes long, so
  // a deep stack holds each name once.
  struct Folder {
    platform::Directory directory;  // closed while it has given its descriptor back
    std::size_t pathLength = 0;
    std::size_t nameOffset = 0;  // where its own name begins in path_
    FolderKey key{};
    std::optional<ArenaString> storedPath;  // kept once the folder holds an accepted file
    bool listingKept = false;               // the rest of its listing is in `rest`
    std::vector<ListedEntry> rest;          // a vector: an empty one costs no allocation per folder
    std::size_t nextKept = 0;
    std::error_code listingError;  // of a listing kept in memory
    std::string current;           // the name of a kept entry while it is handled
    bool holdsLeftOut = false;     // an entry of it was skipped or could not be walked
  };
  using FolderStack = std::deque<Folder>;  // growing it leaves references to folders valid

  static Folder OpenedFolder(platform::Directory directory, std::size_t pathLength,
                             std::size_t nameOffset, const FolderKey& key);
  void Walk(platform::Directory root, const FolderKey& key);
  bool NextEntry(Folder& folder, platform::DirectoryEntry& entry);
  void HandleEntry(FolderStack& stack, platform::DirectoryEntry& entry);
  void EnterSubfolder(FolderStack& stack, const platform::DirectoryEntry& entry,
                      const platform::NodeStatus* listed);
  void GiveBackOneDescriptor(FolderStack& stack);
  void LeaveFolder(FolderStack& stack);
  std::error_code Reopen(FolderStack& stack, std::size_t index, const platform::Directory* child);
  void ReportFolder(std::string_view path, std::error_code reason);
  ArenaString StoredPath(Folder& folder);
  bool AcceptFile(const platform::Directory& directory, const platform::DirectoryEntry& entry,
                  platform::NodeStatus& status, bool statusAsked) const;
  bool OnRootFileSystem(const platform::NodeStatus& status) const;
  bool FirstVisit(const platform::NodeStatus& status);
  bool IsTrash(std::string_view name, const platform::NodeStatus& status, bool inRootFolder) const;
  static bool IsFileSystemTop(const platform::Directory& folder,
                              const platform::NodeStatus& status);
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
  std::vector<WalkedRoot> walkedRoots_;
  platform::NodeStatus rootStatus_;
  std::optional<FolderKey> homeTrash_;
  bool rootIsFileSystemTop_ = false;  // where trash folders lie by name
  bool askDosAttributes_ = false;
  std::string path_;  // the path of the folder on top of the stack
  std::size_t openFolders_ = 0;
  // Every folder of the stack below this index is closed: giving a descriptor back starts here,
  // so that a chain deeper than the limit is walked in linear time.
  std::size_t closedBelow_ = 0;
};

}  // namespace corvane
