#pragma once

// Paths as byte strings, the way the scan meets them: "/" between parts, nothing else special.

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The path of a file in a folder, without a doubled "/" below the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// A root as the walker wants it: no trailing "/", except for "/" itself.
std::string ScanRootOf(std::string path);

// The pieces of `text` between separators, empty ones left out; views into `text`.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator);

// The folders and the name that make up a path, from the top down; "//" and a trailing "/" add
// nothing.
inline std::vector<std::string_view> PathParts(std::string_view path) {
  return SplitNonEmpty(path, '/');
}

}  // namespace corvane
