/*
 * Turns a path the caller names into the folder the system actually reaches, written as the scan
 * writes paths. Both public calls open the path's long form following every junction and link,
 * with backup semantics so that a folder opens. They read the final path from that handle and pass
 * it to ScanFormOf. ResolveFolder also requires a directory whose listing can start. An empty path
 * fails as no_such_file_or_directory, and each failure returns an empty string with the error set.
 */
#include "engine/platform/folder_check.h"

#include <windows.h>

#include "engine/platform/windows/handle_facts.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

// A folder's path as the scan writes it: without the `\\?\` the system adds, and a drive's
// root as its letter and colon.
std::string ScanFormOf(std::wstring path) {
  // For example `\\?\UNC\server\share\x` becomes `\\server\share\x`, and `\\?\C:\` becomes `C:\`
  // and then `C:`.
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path.replace(0, 8, L"\\\\");
  } else if (path.starts_with(L"\\\\?\\")) {
    path.erase(0, 4);
  }
  if (path.size() == 3 && path[1] == L':' && path[2] == L'\\') path.pop_back();
  return ToWtf8(path);
}

std::error_code FinalPathOf(HANDLE folder, std::wstring& path) {
  const DWORD needed = ::GetFinalPathNameByHandleW(folder, nullptr, 0, VOLUME_NAME_DOS);
  if (needed == 0) return LastError();
  path.assign(needed, L'\0');
  // The first call counts the terminating null and the second does not, so a second result below
  // `needed` means the whole path fit; the resize then drops the null.
  const DWORD written = ::GetFinalPathNameByHandleW(folder, path.data(), needed, VOLUME_NAME_DOS);
  if (written == 0 || written >= needed) return LastError();
  path.resize(written);
  return {};
}

// Readable means listable: the walk will list it the same way.
std::error_code CheckListable(const std::wstring& folder) {
  // The final path of a drive root, such as `\\?\C:\`, already ends in a backslash, so only `*` is
  // added there.
  const std::wstring pattern = folder + (folder.ends_with(L'\\') ? L"*" : L"\\*");
  WIN32_FIND_DATAW found{};
  const HANDLE listing = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return LastError();
  ::FindClose(listing);
  return {};
}

}  // namespace

std::string RealFolderPath(const std::string& path, std::error_code& error) {
  error.clear();
  if (path.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  const ScopedHandle opened(::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
  if (!opened.IsOpen()) {
    error = LastError();
    return {};
  }
  std::wstring real;
  if ((error = FinalPathOf(opened.Get(), real))) return {};
  return ScanFormOf(real);
}

std::string ResolveFolder(const std::string& path, std::error_code& error) {
  error.clear();
  if (path.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // Opened following every junction and link, to learn where they lead.
  const ScopedHandle opened(::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!opened.IsOpen() || !::GetFileInformationByHandle(opened.Get(), &facts)) {
    error = LastError();
    return {};
  }
  // Backup semantics let a file open as well as a folder, so the kind is checked in the handle's
  // facts.
  if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = std::make_error_code(std::errc::not_a_directory);
    return {};
  }
  std::wstring real;
  if ((error = FinalPathOf(opened.Get(), real)) || (error = CheckListable(real))) return {};
  return ScanFormOf(real);
}

// Removal on Windows reaches copies by the path the scan met them at.
std::string PathWithoutLinks(const std::string& path) { return path; }

}  // namespace corvane::platform
