/*
 * Joins, trims and splits slash-separated paths as plain byte strings.
 */
#include "engine/path.h"

#include <algorithm>

namespace corvane {

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // Adds the separator unless the folder ends with one: "/" and "a" give "/a", "/x" and "a" give
  // "/x/a".
  if (!folder.ends_with('/')) {
    path.push_back('/');
  }
  path.append(name);
  return path;
}

std::string ScanRootOf(std::string path) {
  // "/a//" becomes "/a"; the size check keeps "/" itself, so "///" ends as "/".
  while (path.size() > 1 && path.ends_with('/')) {
    path.pop_back();
  }
  return path;
}

std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace corvane
