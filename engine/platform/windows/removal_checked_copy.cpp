#include "engine/platform/windows/removal_checked_copy.h"

#include "engine/platform/open_folders.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {

// Every folder of a copy is opened and held anew for each copy: nothing is kept between them.
class OpenFolders::Held {};

OpenFolders::OpenFolders() : held_(std::make_unique<Held>()) {}
OpenFolders::~OpenFolders() = default;

}  // namespace corvane::platform

namespace corvane::platform::removal {
namespace {

// Where the root of a `\\?\` path ends: after "\\?\C:\" or after "\\?\UNC\server\share\".
std::size_t RootLength(const std::wstring& path) {
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  if (!path.starts_with(kUnc)) return std::min(path.size(), std::size_t{7});
  const std::size_t server = path.find(L'\\', kUnc.size());
  if (server == std::wstring::npos) return path.size();
  const std::size_t share = path.find(L'\\', server + 1);
  return share == std::wstring::npos ? path.size() : share + 1;
}

// Every folder from the root down to `path` itself, each a `\\?\` path.
std::vector<std::wstring> FoldersDownTo(const std::wstring& path) {
  std::vector<std::wstring> folders{path.substr(0, RootLength(path))};
  for (std::size_t at = folders.front().size(); at < path.size();) {
    const std::size_t end = std::min(path.find(L'\\', at), path.size());
    folders.push_back(path.substr(0, end));
    at = end + 1;
  }
  return folders;
}

// Wine opens a Unix symbolic link as what it leads to, handle and all, and shows it as a reparse
// point only in the attributes it gives by path; Windows shows it on the handle as well.
bool IsReparsePointByPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Opens a name as it stands: a reparse point is opened itself, never what it leads to.
ScopedHandle OpenUnfollowed(const std::wstring& path, DWORD access, DWORD share) {
  return ScopedHandle(::CreateFileW(
      path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, share, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The kind of what is open, and its identity; false when the system will not say. A drive's root
// is no link, though Wine shows one where its drive letter is a Unix link (Z: to "/").
bool Facts(const ScopedHandle& handle, const std::wstring& path, bool isRoot, NodeStatus& status,
           CopyCheck& failure) {
  if (!StatHandle(handle.Get(), status)) {
    failure = {CopyState::SystemError, LastError()};
    return false;
  }
  if (!isRoot && IsReparsePointByPath(path)) status.kind = EntryKind::Other;
  return true;
}

}  // namespace

CopyCheck HeldFolder::Open(const std::string& folder) {
  held_.clear();
  path_ = LongPath(folder);
  for (const std::wstring& step : FoldersDownTo(path_)) {
    // Without FILE_SHARE_DELETE nobody can rename or remove the folder while it is held, so the
    // path keeps leading where it was checked to lead. The system heeds a handle's sharing only
    // when it may read, write or delete: the folder is held for listing, or, where this user may
    // not list it, held no more than open.
    ScopedHandle handle =
        OpenUnfollowed(step, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!handle.IsOpen() && ::GetLastError() == ERROR_ACCESS_DENIED) {
      handle = OpenUnfollowed(step, 0, FILE_SHARE_READ | FILE_SHARE_WRITE);
    }
    if (!handle.IsOpen()) return {CopyState::SystemError, LastError()};
    NodeStatus status;
    CopyCheck failure;
    if (!Facts(handle, step, held_.empty(), status, failure)) return failure;
    // A junction, a link or a file where the scan met a folder.
    if (status.kind != EntryKind::Directory) return {CopyState::NotPlainFile, {}};
    held_.push_back(std::move(handle));
  }
  return {};
}

std::wstring HeldFolder::Child(const std::wstring& name) const {
  return path_.ends_with(L'\\') ? path_ + name : path_ + L'\\' + name;
}

CopyCheck OpenChecked(const std::wstring& path, DWORD access, DWORD share,
                      const FileIdentity& expected, ScopedHandle& file) {
  ScopedHandle opened = OpenUnfollowed(path, access, share);
  if (!opened.IsOpen()) return {CopyState::SystemError, LastError()};
  NodeStatus status;
  CopyCheck failure;
  if (!Facts(opened, path, false, status, failure)) return failure;
  if (status.kind != EntryKind::Regular) return {CopyState::NotPlainFile, {}};
  if (status.identity != expected) return {CopyState::Changed, {}};
  file = std::move(opened);
  return {};
}

CopyCheck OpenCheckedCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected, DWORD access, DWORD share,
                          CheckedCopy& copy) {
  const CopyCheck folderCheck = copy.folder.Open(folder);
  if (folderCheck.state != CopyState::AsScanned) return folderCheck;
  copy.path = copy.folder.Child(FromWtf8(name));
  return OpenChecked(copy.path, access, share, expected, copy.file);
}

std::wstring ShellPathOf(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace corvane::platform::removal
