#pragma once

// Replacing a copy that a scan met by a hard link to another copy of the same content.

#include <string>
#include <system_error>

#include "engine/file_identity.h"

namespace corvane::platform {

// A copy as the scan met it: its folder, its name there and what it was.
struct ScannedCopy {
  std::string folder;
  std::string name;
  FileIdentity identity;
};

enum class LinkOutcome {
  Linked,
  Changed,          // the copy changed since the scan
  NotPlainFile,     // the copy is no longer a regular file reached without a symbolic link
  KeptChanged,      // the copy to link to is no longer as the scan met it; any error is set
  OtherFileSystem,  // the two copies are on different file systems; the error is EXDEV
  SystemRefused,    // see the error
};

struct LinkResult {
  LinkOutcome outcome = LinkOutcome::Linked;
  std::error_code error;  // set with SystemRefused and OtherFileSystem
};

// Makes the name of `copy` a hard link to `kept`, both checked against the scan first. The link
// is made under a temporary name in the copy's folder and renamed over the copy, so that the
// copy's name always names either the old copy or the kept content.
LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept);

}  // namespace corvane::platform
