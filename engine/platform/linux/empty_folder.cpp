#include "engine/platform/empty_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "engine/path.h"
#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {

std::error_code RemoveEmptyFolder(const std::string& path, const FileIdentity& expected) {
  const std::optional<std::string_view> parent = ParentFolder(path);
  if (!parent) return std::make_error_code(std::errc::device_or_resource_busy);
  const std::string name(
      std::string_view(path).substr(parent->size() == 1 ? 1 : parent->size() + 1));
  const FileDescriptor folder = OpenFolderWithoutLinks(std::string(*parent));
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
