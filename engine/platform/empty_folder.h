#pragma once

// Taking away a folder that a clean-up left empty: the system's rmdir, which refuses a folder
// that holds anything, so no file is ever removed this way.

#include <string>
#include <system_error>

namespace corvane::platform {

// Removes the folder at `path` when it is empty and reached without a symbolic link (a link in
// its place is not followed nor removed). Nothing once it is removed, else the system's reason:
// directory_not_empty while it holds anything.
std::error_code RemoveEmptyFolder(const std::string& path);

}  // namespace corvane::platform
