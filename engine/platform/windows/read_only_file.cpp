#include "engine/platform/read_only_file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "engine/platform/path.h"
#include "engine/platform/windows/handle_facts.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/system_error.h"

namespace corvane::platform {
namespace {

// Opens the path for reading with share mode 0: while it is open nobody else may use the file,
// and a file that someone else holds open cannot be opened at all. A reparse point is opened as
// itself, never followed; a folder opens too, so that it can be told apart.
FileDescriptor OpenRegular(const std::string& path, NodeStatus& status, std::error_code& error) {
  error.clear();
  ScopedHandle file(::CreateFileW(
      LongPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
      nullptr));
  if (!file.IsOpen() || !StatHandle(file.Get(), status)) {
    error = LastError();
    return {};
  }
  if (status.kind != EntryKind::Regular) {
    error = status.kind == EntryKind::Directory ? std::make_error_code(std::errc::is_a_directory)
                                                : NotRegularFile();
    return {};
  }
  FileDescriptor descriptor = DescriptorOf(std::move(file));
  if (!descriptor.IsOpen()) error = std::make_error_code(std::errc::too_many_files_open);
  return descriptor;
}

// Reads until `enough` bytes are in (at most `size`), the file ends or a read fails; false when
// one failed, with what came before it counted in `filled`.
bool Fill(HANDLE file, std::int64_t offset, std::byte* buffer, std::size_t size, std::size_t enough,
          std::size_t& filled) {
  constexpr std::size_t kLargestRead = std::size_t{1} << 30;
  filled = 0;
  do {
    const auto at = static_cast<std::uint64_t>(offset) + filled;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(std::min(size - filled, kLargestRead));
    if (!::ReadFile(file, buffer + filled, wanted, &got, &position)) {
      return ::GetLastError() == ERROR_HANDLE_EOF;
    }
    if (got == 0) break;
    filled += got;
  } while (filled < enough && filled < size);
  return true;
}

}  // namespace

ReadOnlyFile ReadOnlyFile::Open(const std::string& path, std::error_code& error) {
  NodeStatus status;
  FileDescriptor file = OpenRegular(path, status, error);
  if (!file.IsOpen()) {
    return {};
  }
  return ReadOnlyFile(std::move(file), status.identity.size);
}

// The identity (volume serial and file index) is checked on the open handle: a hard link to a
// copy already open is the same file, which share mode 0 refuses anyway.
ReadOnlyFile ReadOnlyFile::OpenExpected(const std::string& path, const FileIdentity& expected) {
  std::error_code ignored;
  return OpenExpected(path, expected, ignored);
}

ReadOnlyFile ReadOnlyFile::OpenExpected(const std::string& path, const FileIdentity& expected,
                                        std::error_code& error) {
  NodeStatus status;
  FileDescriptor file = OpenRegular(path, status, error);
  if (IsChangedNotRefused(error)) error.clear();
  if (!file.IsOpen() || status.identity.device != expected.device ||
      status.identity.inode != expected.inode || status.identity.size != expected.size) {
    return {};
  }
  return ReadOnlyFile(std::move(file), status.identity.size);
}

// Windows opens by whole path: the folder is only where its files are.
FolderToRead::FolderToRead(std::string path) : path_(std::move(path)) {}

ReadOnlyFile ReadOnlyFile::OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                          const FileIdentity& expected) {
  return OpenExpected(JoinPath(folder.Path(), name), expected);
}

ReadOnlyFile ReadOnlyFile::OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                          const FileIdentity& expected, std::error_code& error) {
  return OpenExpected(JoinPath(folder.Path(), name), expected, error);
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, std::byte* buffer, std::size_t size,
                                  std::size_t enough, std::error_code& error) const {
  std::size_t filled = 0;
  error.clear();
  if (Fill(HandleOf(descriptor_), offset, buffer, size, enough, filled)) {
    return static_cast<std::int64_t>(filled);
  }
  error = LastError();
  return -1;
}

std::size_t ReadOnlyFile::Read(std::int64_t offset, std::span<std::byte> buffer) const {
  std::size_t filled = 0;
  if (IsOpen()) {
    Fill(HandleOf(descriptor_), offset, buffer.data(), buffer.size(), buffer.size(), filled);
  }
  return filled;
}

}  // namespace corvane::platform
