#pragma once

// The check a folder passes before the user may scan it, and the real path of a folder.

#include <string>
#include <system_error>

namespace corvane::platform {

// The real path of a folder the user named, with every symbolic link on the way resolved. Fails,
// with the system's reason, when the path does not exist, is not a folder or cannot be listed.
std::string ResolveFolder(const std::string& path, std::error_code& error);

// The real path of a folder, every symbolic link (junction on Windows), "." and ".." resolved,
// written as the scan writes folders; nothing is checked beyond that it can be reached.
std::string RealFolderPath(const std::string& path, std::error_code& error);

// A folder path as written when no symbolic link stands on it, else its real path. Copies are
// acted on through paths that may hold no link: a scan root given through one is walked by its
// real path, or no copy below it could be removed.
std::string PathWithoutLinks(const std::string& path);

}  // namespace corvane::platform
