/*
 * Joins, trims, splits and compares paths as plain byte strings around kPathSeparator, without
 * asking the file system anything.
 */
#include "engine/platform/path.h"

#include <algorithm>

namespace corvane {

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path;
  // Room for one separator, which AppendSeparator may or may not add.
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  AppendSeparator(path);
  path.append(name);
  return path;
}

void AppendSeparator(std::string& folder) {
  if (!folder.ends_with(kPathSeparator)) {
    folder.push_back(kPathSeparator);
  }
}

std::string ScanRootOf(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
#endif
  // Keeps one byte so that "/" itself survives; "/mnt//" becomes "/mnt".
  while (path.size() > 1 && path.ends_with(kPathSeparator)) {
    path.pop_back();
  }
  return path;
}

std::optional<std::string_view> ParentFolder(std::string_view path) {
  const std::size_t last = path.rfind(kPathSeparator);
  // A path with no separator, or the root "/" alone, has no parent.
  if (last == std::string_view::npos || path.size() == 1) return std::nullopt;
  // A separator at index 0 makes the root the parent: "/home" gives "/".
  return path.substr(0, last == 0 ? 1 : last);
}

bool IsAtOrBelow(std::string_view folder, std::string_view top) {
  if (!folder.starts_with(top)) return false;
  const bool topIsRoot = top.size() == 1 && top[0] == kPathSeparator;
  // The byte after `top` must be a separator, so "/data2" is not below "/data"; a root `top`
  // already ends in one.
  return folder.size() == top.size() || topIsRoot || folder[top.size()] == kPathSeparator;
}

std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start < text.size();) {
    // find gives npos for the last piece, and min clamps it to the text's end.
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.push_back(text.substr(start, end - start));
    // Skips the separator; past the last piece `start` exceeds the size and the loop stops.
    start = end + 1;
  }
  return pieces;
}

}  // namespace corvane
