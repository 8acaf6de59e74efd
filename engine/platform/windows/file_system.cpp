/*
 * Lists and inspects folders on Windows behind the same Directory and NodeStatus calls the walk
 * uses elsewhere. OpenAt opens a folder handle, checks that it is a real folder, and turns it into
 * a descriptor. It then starts a name search whose records land one at a time in a single
 * WIN32_FIND_DATAW buffer. Next hands out each name as WTF-8 and keeps the last one. As a result,
 * StatChild and DosAttributesOfChild can reuse the listing's size, times and attributes, but only
 * when they are called with the name Next just returned.
 */
#include "engine/platform/file_system.h"

#include <windows.h>

#include <cerrno>

#include "engine/platform/windows/handle_facts.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

// The constructor sizes the batch for exactly one WIN32_FIND_DATAW; this reads it as that record.
WIN32_FIND_DATAW& Found(const std::unique_ptr<std::byte[]>& batch) {
  return *reinterpret_cast<WIN32_FIND_DATAW*>(batch.get());
}

// A backslash is added only when the folder lacks one, so "C:\" gives "C:\name".
std::wstring ChildPath(const std::wstring& folder, const char* name) {
  std::wstring path = folder;
  if (!path.ends_with(L'\\')) path += L'\\';
  path += FromWtf8(name);
  return path;
}

// The folder above, by name; a root is its own parent, as "/.." is on Linux.
std::wstring ParentPath(const std::wstring& folder) {
  const std::size_t last = folder.find_last_of(L'\\');
  // With no backslash, or a trailing one as in "C:\", the path is already a top.
  if (last == std::wstring::npos || last + 1 == folder.size()) return folder;
  // Keeps the backslash after a drive letter: "C:\dir" gives "C:\", not "C:".
  if (last > 0 && folder[last - 1] == L':') return folder.substr(0, last + 1);
  return folder.substr(0, last);
}

// Joins the two 32-bit halves: high 1 and low 0 give 4294967296.
std::int64_t SizeOf(const WIN32_FIND_DATAW& found) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                   found.nFileSizeLow);
}

}  // namespace

void Directory::SearchCloser::operator()(void* search) const { ::FindClose(search); }

Directory::Directory(FileDescriptor descriptor, std::wstring path)
    : descriptor_(std::move(descriptor)),
      path_(std::move(path)),
      batch_(std::make_unique_for_overwrite<std::byte[]>(sizeof(WIN32_FIND_DATAW))) {}

// The handle is opened first and checked to be a real folder; it shares neither deletion nor
// renaming, so the search that follows by path lists that same folder.
Directory Directory::OpenAt(std::wstring path, std::error_code& error) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the kind check
  // below sees it.
  ScopedHandle folder(::CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  NodeStatus status;
  if (!folder.IsOpen() || !StatHandle(folder.Get(), status)) {
    error = LastError();
    return {};
  }
  if (status.kind != EntryKind::Directory) {
    // A link reports as Other and fails as a loop of links does on Linux.
    error = std::make_error_code(status.kind == EntryKind::Other
                                     ? std::errc::too_many_symbolic_link_levels
                                     : std::errc::not_a_directory);
    return {};
  }
  // The handle now belongs to the descriptor; failing to get one is reported as too many open
  // files.
  FileDescriptor descriptor = DescriptorOf(std::move(folder));
  if (!descriptor.IsOpen()) {
    error = std::make_error_code(std::errc::too_many_files_open);
    return {};
  }
  Directory directory(std::move(descriptor), std::move(path));
  // The search asks for every name; its first record lands in the batch and Next hands it out
  // before any FindNextFileW.
  const std::wstring pattern = ChildPath(directory.path_, "*");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &Found(directory.batch_),
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty drive root lists nothing at all, not even "." and "..".
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
      error = LastError();
      return {};
    }
  } else {
    directory.search_.reset(search);
    directory.firstWaiting_ = true;
  }
  // An empty root leaves no search, so Next ends at once, yet the folder counts as opened.
  error.clear();
  return directory;
}

Directory Directory::Open(const std::string& path, std::error_code& error) {
  return OpenAt(LongPath(path), error);
}

Directory Directory::OpenChild(const char* name, std::error_code& error) const {
  return OpenAt(ChildPath(path_, name), error);
}

Directory Directory::OpenParent(std::error_code& error) const {
  return OpenAt(ParentPath(path_), error);
}

bool Directory::Next(DirectoryEntry& entry) {
  // The name is cleared first, so once the listing ends IsLastFound matches nothing.
  name_.clear();
  if (!search_) {
    return false;
  }
  WIN32_FIND_DATAW& found = Found(batch_);
  if (firstWaiting_) {
    firstWaiting_ = false;
  } else if (!::FindNextFileW(search_.get(), &found)) {
    const DWORD reason = ::GetLastError();
    // ERROR_NO_MORE_FILES is the normal end; any other reason is kept in listingError_, and the
    // listing stops either way.
    if (reason != ERROR_NO_MORE_FILES) listingError_ = ErrorFromWin32(reason);
    search_.reset();
    return false;
  }
  // entry.name points into name_, and stays valid only until the next call to Next.
  AppendWtf8(found.cFileName, name_);
  entry.name = name_.c_str();
  entry.length = name_.size();
  // dwReserved0 holds the reparse tag when the record is a reparse point, which lets
  // KindOfAttributes tell kinds of links apart.
  entry.kind = KindOfAttributes(found.dwFileAttributes, found.dwReserved0);
  return true;
}

bool Directory::IsLastFound(const char* name) const { return !name_.empty() && name_ == name; }

// Size, times and kind as the listing gave them; the identity only an open handle tells.
bool Directory::StatChild(const char* name, NodeStatus& status) const {
  // The child is opened in every case, since only a handle tells its device and inode.
  ScopedHandle child = OpenForFacts(ChildPath(path_, name));
  NodeStatus opened;
  const bool open = child.IsOpen() && StatHandle(child.Get(), opened);
  const DWORD reason = open ? ERROR_SUCCESS : ::GetLastError();
  // A child gone since it was listed fails even though the batch still holds its record.
  if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) {
    return false;  // gone since it was listed
  }
  // Any name other than the last one found gets the handle's facts alone.
  if (!IsLastFound(name)) {
    if (open) status = opened;
    return open;
  }
  const WIN32_FIND_DATAW& found = Found(batch_);
  status.kind = KindOfAttributes(found.dwFileAttributes, found.dwReserved0);
  // A link stays a link, whatever its handle tells (Wine's follows it); anything else that
  // changed kind was replaced since it was listed.
  if (open && opened.kind != status.kind && status.kind != EntryKind::Other) {
    status = opened;
    return true;
  }
  // Device, inode, change time and link count come from the handle, zero when it would not open;
  // size, write and creation times come from the listing.
  status.identity.device = open ? opened.identity.device : 0;
  status.identity.inode = open ? opened.identity.inode : 0;
  status.identity.size = SizeOf(found);
  status.identity.modified = FromFileTime(found.ftLastWriteTime);
  status.identity.changed = open ? opened.identity.changed : FileTime{};
  status.created = FromFileTime(found.ftCreationTime);
  status.mountId = 0;
  status.linkCount = open ? opened.linkCount : 0;
  return true;
}

bool Directory::StatSelf(NodeStatus& status) const {
  return IsOpen() && StatHandle(HandleOf(descriptor_), status);
}

bool Directory::KeepsDosAttributes() const { return true; }

DosAttributes Directory::DosAttributesOfChild(const char* name) const {
  // The last entry found reuses the listing's attributes; any other name is asked by path, and a
  // failure yields default attributes.
  const DWORD attributes = IsLastFound(name) ? Found(batch_).dwFileAttributes
                                             : ::GetFileAttributesW(ChildPath(path_, name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  return {(attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0};
}

// Opens the node by path and reads its facts from the handle; false when either step fails.
bool StatPath(const std::string& path, NodeStatus& status) {
  const ScopedHandle node = OpenForFacts(LongPath(path));
  return node.IsOpen() && StatHandle(node.Get(), status);
}

}  // namespace corvane::platform
