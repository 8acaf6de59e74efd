#pragma once

// Why a copy that was to be deleted, moved to the trash, replaced by a hard link or made to share
// the kept copy's blocks is still as it was: one answer for the removal of chosen copies and for
// the clean-up alike.

#include <optional>
#include <string>
#include <system_error>

#include "engine/platform/block_sharing.h"
#include "engine/platform/deletion.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/trash.h"

namespace corvane {

enum class LeftBecause {
  SystemRefused,     // the system's own reason is in the error
  ChangedSinceScan,  // another file now stands there, or it was written to
  NotPlainFile,      // not a regular file any more, or reached through a symbolic link
  KeptCopyChanged,   // the copy that stays changed since the scan: its group is left alone
  NoTrash,           // its file system has no trash to use; the error says why
  OtherFileSystem,   // a hard link cannot reach the kept copy's file system
};

// A copy that is still where it was and keeps its place in its group.
struct CopyLeft {
  std::string path;  // raw bytes, as the scan met them
  LeftBecause because = LeftBecause::SystemRefused;
  std::error_code error;  // set with SystemRefused, NoTrash and OtherFileSystem
  // Another file met in the copy's place, which could not be given its name back because that
  // was taken meanwhile: where it is now. Empty otherwise.
  std::string movedTo;
};

// What an action left; nothing when it was done. The path is the caller's to fill in.
std::optional<CopyLeft> LeftBy(const platform::DeletionResult& deletion);
std::optional<CopyLeft> LeftBy(const platform::TrashResult& trashed);
std::optional<CopyLeft> LeftBy(const platform::LinkResult& link);
// A file system that cannot share blocks at all is told once by the clean-up, not here: where it
// comes this far, its answer is the system's reason.
std::optional<CopyLeft> LeftBy(const platform::ShareResult& sharing);

// Whether the copy was left because it, or the copy that stays, is no longer as the scan met it.
bool IsChangeSinceScan(LeftBecause because);

}  // namespace corvane
