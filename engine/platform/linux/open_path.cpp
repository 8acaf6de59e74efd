#include "engine/platform/linux/open_path.h"

#include <fcntl.h>

#include <cerrno>

#include "engine/path.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

// Opens each folder of the first `count` parts in turn, from "/" or the working folder.
FileDescriptor OpenFoldersWithoutLinks(bool absolute, const std::vector<std::string_view>& parts,
                                       std::size_t count) {
  FileDescriptor current(sys::Open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; current.IsOpen() && i < count; ++i) {
    current = FileDescriptor(sys::OpenAt(current.Get(), std::string(parts[i]).c_str(),
                                         O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

}  // namespace

FileDescriptor OpenPath(const std::string& path, int flags) {
  flags |= O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  FileDescriptor opened(sys::Open(path.c_str(), flags));
  if (opened.IsOpen() || errno != ENAMETOOLONG) {
    return opened;
  }
  const std::vector<std::string_view> parts = PathParts(path);
  if (parts.empty()) {
    return {};
  }
  const FileDescriptor folder =
      OpenFoldersWithoutLinks(path.starts_with('/'), parts, parts.size() - 1);
  if (!folder.IsOpen()) {
    return {};
  }
  return FileDescriptor(sys::OpenAt(folder.Get(), std::string(parts.back()).c_str(), flags));
}

FileDescriptor OpenFolderWithoutLinks(const std::string& path) {
  const std::vector<std::string_view> parts = PathParts(path);
  return OpenFoldersWithoutLinks(path.starts_with('/'), parts, parts.size());
}

}  // namespace corvane::platform
