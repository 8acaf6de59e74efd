#pragma once

// Acting on one copy of a group, after checking the one that stays: trash, delete, hard link or
// shared blocks, through the platform's calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/cleanup/copy_left.h"
#include "engine/cleanup/sharing_support.h"
#include "engine/index/duplicate_group.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"
#include "engine/platform/trash.h"

namespace corvane {

enum class CleanupAction;

// What became of one copy: left, with the reason, or acted on.
struct CopyCleaned {
  std::optional<CopyLeft> left;
  bool freedSpace = true;  // false when other names of the file still hold its bytes
  std::int64_t bytesShared = 0;
  bool sharedCompressed = false;  // some of bytesShared are stored compressed
  // Left on a file system that cannot share blocks, which is told once for all its copies.
  bool onFileSystemThatCannotShare = false;
};

// One thread's use: it keeps the folders it last acted in open, and the trash once found.
class CopyCleaner {
 public:
  explicit CopyCleaner(CleanupAction action);
  ~CopyCleaner();
  CopyCleaner(const CopyCleaner&) = delete;
  CopyCleaner& operator=(const CopyCleaner&) = delete;

  CopyCleaned Clean(DuplicateGroup& group, std::size_t copy, std::size_t kept);

  // Delete and trash need nothing of the group but the two copies, and change nothing in it.
  CopyCleaned CleanAway(const platform::ScannedCopy& target, const platform::ScannedCopy& keeper);

  const std::vector<FileSystemCannotShare>& CannotShare() const { return sharing_.CannotShare(); }

 private:
  CopyCleaned Share(const platform::ScannedCopy& target, const platform::ScannedCopy& keeper);
  CopyCleaned LeftOnFileSystemThatCannotShare(std::uint64_t device);

  CleanupAction action_;
  platform::OpenFolders open_;
  std::unique_ptr<platform::Trash> trash_;  // found on first use
  SharingSupport sharing_;
};

}  // namespace corvane
