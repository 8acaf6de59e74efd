#include "engine/platform/windows/removal_shell_recycle.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <random>

#include "engine/platform/windows/removal_set_aside.h"
#include "engine/platform/windows/system_error.h"

namespace corvane::platform::removal {
namespace {

std::wstring SpareName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring name = L".corvane-spare-";
  for (int i = 0; i < 12; ++i) name += kDigits[random() % 36];
  return name;
}

// A second name for the copy in its folder; empty when none can be made (no hard links on this
// file system), with the last error set.
std::wstring MakeSpareName(const CheckedCopy& copy) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring spare = copy.folder.Child(SpareName());
    if (::CreateHardLinkW(spare.c_str(), copy.Current().c_str(), nullptr)) {
      // Made by path: it must name the very file that is held.
      if (IsOpenFile(spare, copy.file.Get())) return spare;
      ::DeleteFileW(spare.c_str());
      ::SetLastError(ERROR_FILE_INVALID);
      return {};
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

// How many names the file has; 0 when it cannot be told.
DWORD NameCount(const std::wstring& path) {
  const ScopedHandle opened(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!opened.IsOpen() || !::GetFileInformationByHandle(opened.Get(), &facts)) return 0;
  return facts.nNumberOfLinks;
}

// Asks the shell to recycle the file at `path`; the shell's own result.
int ShellRecycle(const std::wstring& path) {
  std::wstring from = ShellPathOf(path);
  from.push_back(L'\0');  // the list of paths ends with an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags =
      FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
  const int result = ::SHFileOperationW(&operation);
  return result == 0 && operation.fAnyOperationsAborted ? ERROR_CANCELLED : result;
}

bool IsReadOnly(const ScopedHandle& file) {
  BY_HANDLE_FILE_INFORMATION facts{};
  return !::GetFileInformationByHandle(file.Get(), &facts) ||
         (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

TrashResult RecycleWithShellCall(CheckedCopy& copy) {
  // The spare name of a read-only file could not be deleted again.
  if (IsReadOnly(copy.file)) {
    return {TrashOutcome::SystemRefused, ErrorFromWin32(ERROR_ACCESS_DENIED), {}, {}};
  }
  const std::wstring spare = MakeSpareName(copy);
  if (spare.empty()) return {TrashOutcome::NoTrash, LastError(), {}, {}};
  const std::wstring path = copy.Current();
  const int shellResult = ShellRecycle(path);
  // A file deleted while it was held is gone once the last handle closes.
  copy.file = {};

  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Still in its place: the shell did nothing.
    ::DeleteFileW(spare.c_str());
    return {TrashOutcome::SystemRefused,
            ErrorFromWin32(shellResult != 0 ? static_cast<unsigned long>(shellResult)
                                            : ERROR_CANCELLED),
            {},
            {}};
  }
  if (NameCount(spare) >= 2) {
    // The file lives on in the bin; the spare name goes.
    ::DeleteFileW(spare.c_str());
    return {TrashOutcome::Trashed, {}, {}, {}};
  }
  // Deleted for good: the bin could not take it. The spare name puts it back.
  if (!::MoveFileExW(spare.c_str(), path.c_str(), 0)) {
    return {TrashOutcome::SystemRefused, LastError(), {}, {}};
  }
  return {TrashOutcome::NoTrash, ErrorFromWin32(ERROR_NOT_SUPPORTED), {}, {}};
}

}  // namespace corvane::platform::removal
