#pragma once

// Paths as byte strings, the way the scan meets them: the system's separator between parts,
// nothing else special. Linux separates with "/" and has one root, "/", that ends in it; Windows
// separates with "\" and names a drive root as a folder by its letter and colon ("C:").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The path of a file in a folder, without a doubled separator below the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// Adds a separator to a folder's path, unless it already ends in one (only Linux's "/" does).
void AppendSeparator(std::string& folder);

// A root as the walker wants it: no trailing separator, except for Linux's "/" itself. On
// Windows "/" is read as "\" too, and a drive root "C:\" becomes "C:".
std::string ScanRootOf(std::string path);

// The folder that holds `path`, a view into it; nothing for a top ("/", "C:").
std::optional<std::string_view> ParentFolder(std::string_view path);

// Whether `folder` is `top` or lies below it.
bool IsAtOrBelow(std::string_view folder, std::string_view top);

// The pieces of `text` between separators, empty ones left out; views into `text`.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator);

// The folders and the name that make up a path, from the top down; doubled and trailing
// separators add nothing.
inline std::vector<std::string_view> PathParts(std::string_view path) {
  return SplitNonEmpty(path, kPathSeparator);
}

}  // namespace corvane
