/*
 * Gives the user's own trash folder from $XDG_DATA_HOME, else from $HOME, passing over any value
 * that is not an absolute path.
 */
#include "engine/platform/trash_folders.h"

#include <cstdlib>

#include "engine/platform/path.h"

namespace corvane::platform {

std::string HomeTrashFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    return JoinPath(data, "Trash");
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return JoinPath(home, ".local/share/Trash");
  }
  // Empty: neither variable held an absolute path.
  return {};
}

}  // namespace corvane::platform
