#pragma once

// Taking away a folder that a clean-up left empty: the system's rmdir, which refuses a folder
// that holds anything, so no file is ever removed this way.

#include <string>
#include <system_error>

#include "engine/platform/file_identity.h"

namespace corvane::platform {

// Removes the folder at `path` when it is empty, reached without a symbolic link (a link in its
// place is not followed nor removed) and still the folder `expected` names (device and inode).
// Nothing once it is removed, else the system's reason: directory_not_empty while it holds
// anything, no_such_file_or_directory when another node now stands at the path.
std::error_code RemoveEmptyFolder(const std::string& path, const FileIdentity& expected);

}  // namespace corvane::platform
