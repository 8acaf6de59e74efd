#pragma once

// Checking and deleting a copy that a scan met. A copy is reached only through real folders:
// no symbolic link is followed anywhere on its path.

#include <string>
#include <system_error>

#include "engine/platform/file_identity.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

enum class CopyState {
  AsScanned,     // the same regular file, unchanged since the scan
  Changed,       // another file now, or the file was written to
  NotPlainFile,  // no longer a regular file, or its path now leads through a symbolic link
  SystemError,   // the system could not tell; see the error
};

struct CopyCheck {
  CopyState state = CopyState::AsScanned;
  std::error_code error;  // set with SystemError
};

// Whether the file `name` in `folder` is still the one the scan met. `open`, when given, keeps
// the folder open for the next copy.
CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* open = nullptr);

enum class DeletionOutcome {
  Deleted,
  Changed,
  NotPlainFile,
  KeptChanged,    // the copy that stays is no longer at its path as the scan met it
  SystemRefused,  // the system could not reach or delete the file; see the error
};

struct DeletionResult {
  DeletionOutcome outcome = DeletionOutcome::Deleted;
  std::error_code error;  // set with SystemRefused
  // Set when another file stood in the copy's place and could not be given its name back,
  // its name being taken meanwhile: where that file is now.
  std::string movedTo;
  // False when the file had other names, which still hold its bytes.
  bool freedSpace = true;
};

// Deletes `copy` if it is still the file the scan met and `kept` still stands at its path as the
// scan met it. The copy is first renamed to a private name in its folder and checked there, so
// that what is deleted is the very file that was checked; any other file is renamed back. The
// kept copy is checked after that rename: were both one file seen through two mounts, the kept
// one is gone from its path then, and the copy gets its name back.
DeletionResult DeleteCopy(const ScannedCopy& copy, const ScannedCopy& kept,
                          OpenFolders* open = nullptr);

}  // namespace corvane::platform
