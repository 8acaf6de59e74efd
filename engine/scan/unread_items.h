#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/platform/file_identity.h"

namespace corvane {

// A folder or a file that a scan could not read, with the system's reason.
struct UnreadItem {
  std::string path;
  std::error_code reason;
  bool isFolder = false;
  // Said in words where no system error says it: why a picture could not be decoded.
  std::string note;

  std::string Why() const { return note.empty() ? reason.message() : note; }

  friend bool operator==(const UnreadItem&, const UnreadItem&) = default;
};

// What a run could not read: the counts, and the first few items in the order met.
struct UnreadSummary {
  std::int32_t folders = 0;
  std::int32_t files = 0;
  std::vector<UnreadItem> examples;

  bool Any() const { return folders > 0 || files > 0; }
  // Items counted beyond the examples kept.
  std::int32_t NotShown() const {
    return folders + files - static_cast<std::int32_t>(examples.size());
  }
};

// Records, during a run, the folders that could not be opened or listed and the files that could
// not be opened or read for their comparison: what the groups may lack. Only the first few items
// are kept, so that a disk that fails everywhere costs no memory. The walk and the grouping write
// to it from their own threads.
class UnreadItems {
 public:
  static constexpr std::size_t kExamplesKept = 20;

  void AddFolder(std::string_view path, std::error_code reason);
  // A file counts once, however often it was tried: the first copy of a group meets every
  // candidate of its name and size.
  void AddFile(std::string_view path, const FileIdentity& identity, std::error_code reason);
  // The same for a file read whole that was not what its name promised, with the reason in words.
  void AddFile(std::string_view path, const FileIdentity& identity, std::string note);
  void Clear();
  UnreadSummary Summary() const;

 private:
  struct FileKey {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FileKey&, const FileKey&) = default;
  };
  struct FileKeyHash {
    std::size_t operator()(const FileKey& key) const;
  };

  void KeepExample(std::string_view path, std::error_code reason, bool isFolder,
                   std::string note = {});

  mutable std::mutex mutex_;
  UnreadSummary summary_;
  std::unordered_set<FileKey, FileKeyHash> filesMet_;
};

}  // namespace corvane
