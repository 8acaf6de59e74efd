#include "engine/platform/empty_folder.h"

#include <windows.h>

#include "engine/platform/file_system.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/system_error.h"

namespace corvane::platform {

std::error_code RemoveEmptyFolder(const std::string& path, const FileIdentity& expected) {
  const std::wstring longPath = LongPath(path);
  const DWORD attributes = GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  // RemoveDirectory takes a junction away whatever its target holds: a folder met as a link is
  // not the one the scan walked.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  NodeStatus status;
  if (!StatPath(path, status)) return LastError();
  if (!status.identity.SameFileAs(expected)) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  if (!RemoveDirectoryW(longPath.c_str())) return LastError();
  return {};
}

}  // namespace corvane::platform
