#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/file_identity.h"

namespace corvane::platform {

// The reason ReadOnlyFile::Open gives for a name that leads neither to a regular file nor to a
// folder (a device, a FIFO, a socket).
std::error_code NotRegularFile();

// Whether a failure to open a file says that the name is gone or leads elsewhere now (no such
// file, a folder, a link, a device): the file changed since it was listed, nobody refused it.
bool IsChangedNotRefused(std::error_code error);

// A folder whose files are opened one after another: its path is walked once, not once for
// each file. Where it cannot be opened, or the system keeps no such thing, its files are opened
// by their whole paths.
class FolderToRead {
 public:
  FolderToRead() = default;
  explicit FolderToRead(std::string path);

  const std::string& Path() const { return path_; }

 private:
  friend class ReadOnlyFile;

  std::string path_;
  FileDescriptor descriptor_;
};

// A regular file opened for reading, read a piece at a time, so that a file of any size can be
// compared or looked at without holding it in memory. The path is a byte string, as the scan met
// it. Opening never waits for a writer, should the name now be a FIFO, and never follows a
// symbolic link in the last part of the path.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;

  // An empty object and the reason when the path cannot be opened as a regular file: the
  // system's error, is_a_directory for a folder, and NotRegularFile() for anything else.
  static ReadOnlyFile Open(const std::string& path, std::error_code& error);
  // Fails unless the path names a regular file with the expected device, inode and size: the
  // file the scan met.
  static ReadOnlyFile OpenExpected(const std::string& path, const FileIdentity& expected);
  // The same for the file of that name in the folder.
  static ReadOnlyFile OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                     const FileIdentity& expected);
  // The same, with the system's reason when the file could not be opened; clear when it opened,
  // or when the file changed (see IsChangedNotRefused).
  static ReadOnlyFile OpenExpected(const std::string& path, const FileIdentity& expected,
                                   std::error_code& error);
  static ReadOnlyFile OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                     const FileIdentity& expected, std::error_code& error);

  bool IsOpen() const { return descriptor_.IsOpen(); }
  // The open file itself, for a reader that takes a descriptor (a picture decoder); it stays ours.
  int Descriptor() const { return descriptor_.Get(); }
  // The size when it was opened.
  std::int64_t Size() const { return size_; }
  // Reads `size` bytes from `offset` on, fewer only at the end of the file; -1 when a read fails.
  std::int64_t ReadAt(std::int64_t offset, std::byte* buffer, std::size_t size) const {
    return ReadAt(offset, buffer, size, size);
  }
  // The same, but done as soon as `enough` bytes are in, after one read at least. Asked for one
  // byte beyond where the file should end, a single read both brings its last bytes and shows
  // whether it grew, with no further read to find the end.
  std::int64_t ReadAt(std::int64_t offset, std::byte* buffer, std::size_t size,
                      std::size_t enough) const {
    std::error_code ignored;
    return ReadAt(offset, buffer, size, enough, ignored);
  }
  // The same, with the system's reason when a read fails.
  std::int64_t ReadAt(std::int64_t offset, std::byte* buffer, std::size_t size, std::size_t enough,
                      std::error_code& error) const;
  // Fills `buffer` from `offset` on and says how many bytes it read: fewer at the end of the
  // file, where it has shrunk since it was opened, or where a read failed.
  std::size_t Read(std::int64_t offset, std::span<std::byte> buffer) const;

 private:
  ReadOnlyFile(FileDescriptor descriptor, std::int64_t size)
      : descriptor_(std::move(descriptor)), size_(size) {}

  FileDescriptor descriptor_;
  std::int64_t size_ = 0;
};

}  // namespace corvane::platform
