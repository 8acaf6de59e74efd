/*
 * Tells by name alone whether a folder at a file system's top is a trash: ".Trash" exactly, or
 * ".Trash-" followed by decimal digits.
 */
#include "engine/platform/trash_folders.h"

#include <algorithm>

namespace corvane::platform {

bool IsTopTrashName(std::string_view name) {
  constexpr std::string_view kShared = ".Trash";
  if (!name.starts_with(kShared)) return false;
  const std::string_view rest = name.substr(kShared.size());
  if (rest.empty()) return true;
  const std::string_view number = rest.substr(1);
  // ".Trash-1000" passes, while ".Trash-" and ".Trashes" fail.
  return rest.front() == '-' && !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace corvane::platform
