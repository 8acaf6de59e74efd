#pragma once

#include <string>
#include <string_view>

namespace corvane::platform {

// The \\?\ form of a path, which every call gets so that no 260-character limit applies and no
// name is changed on the way (a trailing dot or blank stays). A relative path is taken from the
// current folder; "." and ".." are resolved here, as the \\?\ form leaves them to nobody. "C:"
// is the root of drive C, as a drive root is written as a folder.
std::wstring LongPath(std::string_view path);

// The same for a path already in UTF-16.
std::wstring LongPath(std::wstring path);

}  // namespace corvane::platform
