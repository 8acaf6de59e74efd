/*
 * Builds the `\\?\` form of a path. Slashes become backslashes, and a relative or drive-relative
 * path is made absolute from the current folder. Empty parts, `.` and `..` are then resolved, and
 * a UNC path gets the `\\?\UNC\` prefix. A path already in `\\?\` form passes unchanged.
 */
#include "engine/platform/windows/long_path.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::wstring CurrentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    // GetCurrentDirectoryW returns the length without the null when the folder fits, and the size
    // needed with the null when it does not, so the loop grows the buffer until it fits; a failure
    // returns 0, which ends the loop with an empty folder.
    if (length < folder.size()) {
      folder.resize(length);
      return folder;
    }
    folder.resize(length);
  }
}

// The current folder of a drive, from the system's per-drive memory.
std::wstring CurrentFolderOfDrive(wchar_t drive) {
  const wchar_t relative[] = {drive, L':', L'\0'};
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(relative, static_cast<DWORD>(folder.size()), folder.data(), nullptr);
    // When the system cannot resolve it, the drive name itself, such as `D:`, is returned.
    if (length == 0) return std::wstring(relative);
    if (length < folder.size()) {
      folder.resize(length);
      return folder;
    }
    folder.resize(length);
  }
}

// Where the top of an absolute path ends: after "C:" or after "\\server\share".
std::size_t TopLength(std::wstring_view path) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') return 2;
  // For `\\srv\sh\x` the top is `\\srv\sh`, ending at the backslash before `x`; with no backslash
  // after the share, the whole path is the top.
  if (path.starts_with(L"\\\\")) {
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring_view::npos) return path.size();
    const std::size_t share = path.find(L'\\', server + 1);
    return share == std::wstring_view::npos ? path.size() : share;
  }
  return 0;
}

std::wstring Absolute(const std::wstring& path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
    return path;
  }
  if (path.starts_with(L"\\\\")) return path;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
    if (path.size() == 2) return path + L'\\';
    // A drive-relative `D:foo` is joined to the current folder of drive D, not that of the current
    // drive.
    return CurrentFolderOfDrive(path[0]) + L'\\' + path.substr(2);
  }
  const std::wstring current = CurrentFolder();
  // A rooted `\tmp` under the current folder `D:\work` becomes `D:\tmp`.
  if (path.starts_with(L'\\')) return current.substr(0, TopLength(current)) + path;
  return current + L'\\' + path;
}

// Drops empty parts and ".", and lets ".." take back the part before it, down to the top.
std::wstring Normalized(const std::wstring& path) {
  const std::size_t top = TopLength(path);
  std::vector<std::wstring_view> parts;
  const std::wstring_view rest = std::wstring_view(path).substr(top);
  // Looping up to and including the end visits a last, possibly empty, part; for `C:\a\.\b\..\c`
  // the parts end as `a` and `c`, giving `C:\a\c`.
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find(L'\\', start), rest.size());
    const std::wstring_view part = rest.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring result = path.substr(0, top);
  for (const std::wstring_view part : parts) {
    result += L'\\';
    result += part;
  }
  // `C:\..` keeps no part and becomes `C:\`, so a root still reads as a folder.
  if (parts.empty()) result += L'\\';
  return result;
}

}  // namespace

std::wstring LongPath(std::wstring path) {
  if (path.starts_with(kLongPrefix)) return path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  const std::wstring full = Normalized(Absolute(path));
  // `\\srv\sh\x` becomes `\\?\UNC\srv\sh\x`.
  if (full.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

std::wstring LongPath(std::string_view path) { return LongPath(FromWtf8(path)); }

}  // namespace corvane::platform
