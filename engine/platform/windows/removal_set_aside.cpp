#include "engine/platform/windows/removal_set_aside.h"

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "engine/platform/windows/system_error.h"

namespace corvane::platform::removal {
namespace {

constexpr int kAttempts = 100;

// A name of our own for a file in a folder: random, never one the user chose.
std::wstring PrivateName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring name = L".corvane-";
  for (int i = 0; i < 16; ++i) name += kDigits[random() % 36];
  return name;
}

// The system's own form of a `\\?\` path, the one a rename by handle takes. A bare name would be
// taken from the current folder by Wine, not from the file's own.
std::wstring SystemPathOf(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return L"\\??\\" + path.substr(4);
  return path;
}

}  // namespace

bool RenameByHandle(HANDLE file, const std::wstring& to) {
  const std::wstring target = SystemPathOf(to);
  const std::size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  FILE_RENAME_INFO info{};
  info.ReplaceIfExists = FALSE;
  info.RootDirectory = nullptr;
  info.FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(buffer.data(), &info, offsetof(FILE_RENAME_INFO, FileName));
  std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), target.data(), bytes);
  return ::SetFileInformationByHandle(file, FileRenameInfo, buffer.data(),
                                      static_cast<DWORD>(buffer.size())) != 0;
}

bool IsOpenFile(const std::wstring& path, HANDLE file) {
  const ScopedHandle opened = OpenForFacts(path);
  NodeStatus atPath;
  NodeStatus open;
  return opened.IsOpen() && StatHandle(opened.Get(), atPath) && StatHandle(file, open) &&
         atPath.kind == EntryKind::Regular && atPath.identity.SameFileAs(open.identity);
}

CopyCheck SetAside(CheckedCopy& copy) {
  std::wstring name;
  for (int attempt = 0;; ++attempt) {
    name = PrivateName();
    if (RenameByHandle(copy.file.Get(), copy.folder.Child(name))) break;
    const DWORD reason = ::GetLastError();
    if ((reason != ERROR_ALREADY_EXISTS && reason != ERROR_FILE_EXISTS) ||
        attempt + 1 == kAttempts) {
      return {CopyState::SystemError, ErrorFromWin32(reason)};
    }
  }
  const std::wstring aside = copy.folder.Child(name);
  if (IsOpenFile(aside, copy.file.Get())) {
    copy.asideName = std::move(name);
    return {};
  }
  // Not the file held: it was renamed by its path, and goes back there.
  ::MoveFileExW(aside.c_str(), copy.path.c_str(), 0);
  return {CopyState::Changed, {}};
}

bool PutBack(CheckedCopy& copy) {
  if (!RenameByHandle(copy.file.Get(), copy.path)) return false;
  copy.asideName.clear();
  return true;
}

}  // namespace corvane::platform::removal
