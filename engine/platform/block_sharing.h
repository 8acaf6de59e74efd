#pragma once

// Making a copy that a scan met share the blocks of another copy of the same content, where the
// file system can (Btrfs, XFS). The file system compares the two itself, under its own locks, and
// refuses where they differ. Both stay files of their own: every name, owner, mode and time stays,
// nothing is renamed or removed, and a later edit of one never touches the other.

#include <cstdint>
#include <system_error>

#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

enum class ShareOutcome {
  Shared,           // the copy shares the kept copy's blocks; bytesShared says how many are new
  Changed,          // the copy changed since the scan: another file, or other bytes now
  NotPlainFile,     // the copy is no longer a regular file reached without a symbolic link
  KeptChanged,      // the copy that stays is no longer as the scan met it; any error is set
  OtherFileSystem,  // the two copies are on different file systems; the error is EXDEV
  NotSupported,     // the file system cannot share blocks between files; the error is its answer
  SystemRefused,    // see the error
};

struct ShareResult {
  ShareOutcome outcome = ShareOutcome::Shared;
  std::error_code error;  // set with NotSupported, OtherFileSystem and SystemRefused
  // The copy's bytes that hold data and shared no blocks before and share them now: what the
  // sharing freed, holes and blocks never written left out. 0 when the copy shared them all
  // already.
  std::int64_t bytesShared = 0;
  // Some of those bytes, in the copy or in the kept copy, are stored compressed (Btrfs): the
  // sharing frees less room than bytesShared says.
  bool compressed = false;
};

// Makes `copy` share the blocks of `kept`. Both are opened read-only, without following a link,
// and checked on the opened files against the scan, changed since then or not; the file system
// then compares and shares them a piece at a time. A piece it finds different leaves the copy
// (the pieces before it share blocks that held the same bytes already): the copy changed.
ShareResult ShareBlocks(const ScannedCopy& copy, const ScannedCopy& kept,
                        OpenFolders* open = nullptr);

// Whether the file system of `copy` and `kept` can share blocks between files, asked with a
// request for no bytes at all, which changes nothing. Both are opened and checked as ShareBlocks
// does; a copy that fails its check answers as it would there, and says nothing of the file
// system. Shared when it may share: a file system can still refuse the first real request.
ShareResult ProbeBlockSharing(const ScannedCopy& copy, const ScannedCopy& kept,
                              OpenFolders* open = nullptr);

}  // namespace corvane::platform
