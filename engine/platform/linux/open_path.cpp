#include "engine/platform/linux/open_path.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/linux/system_calls.h"
#include "engine/platform/path.h"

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

// The whole path in one call, refusing any symbolic link on the way; -1 with errno ENOSYS where
// the kernel (or a sandbox) does not offer openat2.
int OpenFolderInOneCall(const std::string& path) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long opened = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (opened >= 0) return static_cast<int>(opened);
    if (errno != EINTR) return -1;
  }
}

// Errors after which the folders are opened one at a time instead: the call is missing or not
// allowed, the path is too long for one call, or a rename raced the lookup.
bool WorthOneByOne(int error) {
  return error == ENOSYS || error == EPERM || error == E2BIG || error == ENAMETOOLONG ||
         error == EAGAIN;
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
  FileDescriptor folder(OpenFolderInOneCall(path));
  if (folder.IsOpen() || !WorthOneByOne(errno)) {
    return folder;
  }
  const std::vector<std::string_view> parts = PathParts(path);
  return OpenFoldersWithoutLinks(path.starts_with('/'), parts, parts.size());
}

}  // namespace corvane::platform
