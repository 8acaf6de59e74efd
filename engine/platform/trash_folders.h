#pragma once

// Where the desktop keeps its trash, so that a walk never enters it.

#include <string>
#include <string_view>

namespace corvane::platform {

// The home trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; empty where the desktop
// keeps none (Windows, whose Recycle Bin folders are known by name).
std::string HomeTrashFolder();

// ".Trash" or ".Trash-" and a user number: a trash folder when it lies at the top of a file
// system.
bool IsTopTrashName(std::string_view name);

}  // namespace corvane::platform
