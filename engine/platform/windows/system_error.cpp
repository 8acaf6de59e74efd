/*
 * Turns Win32 codes into std::error_code. ErrnoOf maps common codes to errno values under the
 * generic category. Every other code keeps its value under one win32 category, whose messages come
 * from FormatMessageW.
 */
#include "engine/platform/windows/system_error.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

class Win32Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  // When the system has no text for the code, the message is "Windows error" and the number.
  std::string message(int code) const override {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result =
        length == 0 ? "Windows error " + std::to_string(code) : ToWtf8({text, length});
    ::LocalFree(text);
    // Trailing line breaks, periods and spaces go, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == '.' || result.back() == ' ')) {
      result.pop_back();
    }
    return result;
  }
};

// 0 means no portable value, which ErrorFromWin32 tests for.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return 0;
  }
}

}  // namespace

std::error_code ErrorFromWin32(unsigned long code) {
  // One instance, so codes from here compare equal by category.
  static const Win32Category category;
  // ERROR_SHARING_VIOLATION, for example, becomes EBUSY in the generic category, while
  // ERROR_NOT_SUPPORTED, absent from the table, keeps its own code.
  if (const int portable = ErrnoOf(code)) return {portable, std::generic_category()};
  return {static_cast<int>(code), category};
}

std::error_code LastError() { return ErrorFromWin32(::GetLastError()); }

}  // namespace corvane::platform
