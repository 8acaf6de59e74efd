#include "engine/platform/linux/checked_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/platform/linux/open_path.h"

namespace corvane::platform {
namespace {

bool MatchesScan(const struct stat& facts, const FileIdentity& expected) {
  return facts.st_dev == expected.device && facts.st_ino == expected.inode &&
         facts.st_size == expected.size && facts.st_mtim.tv_sec == expected.modified.seconds &&
         facts.st_mtim.tv_nsec == expected.modified.nanoseconds;
}

}  // namespace

std::error_code LastError() { return {errno, std::generic_category()}; }

CopyCheck CheckInFolder(const FileDescriptor& folder, const std::string& name,
                        const FileIdentity& expected) {
  struct stat facts {};
  if (::fstatat(folder.Get(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
    return {CopyState::SystemError, LastError()};
  }
  if (!S_ISREG(facts.st_mode)) {
    return {CopyState::NotPlainFile, {}};
  }
  if (!MatchesScan(facts, expected)) {
    return {CopyState::Changed, {}};
  }
  return {};
}

CopyCheck OpenCheckedCopy(const std::string& path, const std::string& name,
                          const FileIdentity& expected, FileDescriptor& folder) {
  folder = OpenFolderWithoutLinks(path);
  if (!folder.IsOpen()) {
    // A symbolic link (or a file) where the scan met a folder.
    if (errno == ENOTDIR || errno == ELOOP) {
      return {CopyState::NotPlainFile, {}};
    }
    return {CopyState::SystemError, LastError()};
  }
  return CheckInFolder(folder, name, expected);
}

}  // namespace corvane::platform
