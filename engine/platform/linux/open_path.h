#pragma once

// Opening paths without following symbolic links, shared by the listing, the reading and the
// deletion.

#include <string>
#include <vector>

#include "engine/platform/file_descriptor.h"

namespace corvane::platform {

// open() that never follows a link in the last part, with a part-by-part fallback for paths
// longer than the system accepts in one call. Nothing open, with errno set, on failure.
FileDescriptor OpenPath(const std::string& path, int flags);

// A folder to use with the *at calls, reached without following a symbolic link anywhere on
// its path; a link on the way fails with ENOTDIR or ELOOP. Nothing open, with errno set, on
// failure.
FileDescriptor OpenFolderWithoutLinks(const std::string& path);

}  // namespace corvane::platform
