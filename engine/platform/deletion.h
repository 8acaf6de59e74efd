#pragma once

// Checking and deleting a copy that a scan met. A copy is reached only through real folders:
// no symbolic link is followed anywhere on its path.

#include <string>
#include <system_error>

#include "engine/file_identity.h"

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

// Whether the file `name` in `folder` is still the one the scan met.
CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected);

enum class DeletionOutcome {
  Deleted,
  Changed,
  NotPlainFile,
  SystemRefused,  // the system could not reach or delete the file; see the error
};

struct DeletionResult {
  DeletionOutcome outcome = DeletionOutcome::Deleted;
  std::error_code error;  // set with SystemRefused
};

// Deletes the file `name` in `folder` if it is still the one the scan met.
DeletionResult DeleteCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected);

}  // namespace corvane::platform
