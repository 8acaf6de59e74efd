#pragma once

// Replacing a copy that a scan met by a hard link to another copy of the same content.

#include <string>
#include <system_error>

#include "engine/platform/file_identity.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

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
  // Set when another file stood in the copy's place and could not be given its name back: where
  // that file is now.
  std::string movedTo;
  // The kept copy as it is after the link: a new link moves its change time. The scan's identity
  // when nothing was linked.
  FileIdentity keptNow;
  // False when the old copy had other names, which still hold its bytes.
  bool freedSpace = true;
};

// Makes the name of `copy` a hard link to `kept`, both checked against the scan first. The link
// is made under a private name in the copy's folder and exchanged with the copy in one step, so
// that the copy's name always names either the old copy or the kept content; the file that comes
// out is checked, and put back when it is not the scan's copy. A read lease on the copy, from its
// last check to the removal of the old copy, shows a writer in between: the copy is then put back.
// Where the file system refuses the exchange (FUSE), the copy is set aside and checked first and
// the link then takes its name: the name is absent for that moment, and should another file take it
// then, the copy is put back.
LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept,
                             OpenFolders* open = nullptr);

}  // namespace corvane::platform
