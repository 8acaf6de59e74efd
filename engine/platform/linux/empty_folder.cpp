#include "engine/platform/empty_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {

std::error_code RemoveEmptyFolder(const std::string& path, const FileIdentity& expected) {
  // A relative path of one part ("Y") lies in the working folder.
  const std::size_t last = path.rfind('/');
  const std::string parent = last == std::string::npos ? "."
                             : last == 0               ? "/"
                                                       : path.substr(0, last);
  const std::string name = path.substr(last == std::string::npos ? 0 : last + 1);
  if (name.empty()) return std::make_error_code(std::errc::device_or_resource_busy);
  const FileDescriptor folder = OpenFolderWithoutLinks(parent);
  if (!folder.IsOpen()) return {errno, std::generic_category()};
  // Asked through the same open parent as the removal, so the name is checked where it goes.
  struct statx facts {};
  if (sys::StatX(folder.Get(), name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO,
                 facts) != 0) {
    return {errno, std::generic_category()};
  }
  if (makedev(facts.stx_dev_major, facts.stx_dev_minor) != expected.device ||
      facts.stx_ino != expected.inode) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  // AT_REMOVEDIR takes away an empty folder only: a link or a file in its place is refused.
  if (sys::UnlinkAt(folder.Get(), name.c_str(), AT_REMOVEDIR) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

}  // namespace corvane::platform
