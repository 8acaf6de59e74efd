#include "engine/platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"
#include "engine/platform/path.h"

namespace corvane::platform {
namespace {

// O_NONBLOCK: should the name now be a FIFO, the open must not wait for a writer.
constexpr int kOpenToRead = O_RDONLY | O_NONBLOCK;

// Tells what an opened name leads to; nothing open, and the reason, unless that is a regular
// file.
FileDescriptor KeepIfRegular(FileDescriptor file, struct stat& facts, std::error_code& error) {
  error.clear();
  if (!file.IsOpen() || sys::FileStatus(file.Get(), facts) != 0) {
    error.assign(errno, std::generic_category());
    return {};
  }
  if (!S_ISREG(facts.st_mode)) {
    error =
        S_ISDIR(facts.st_mode) ? std::make_error_code(std::errc::is_a_directory) : NotRegularFile();
    return {};
  }
  return file;
}

FileDescriptor OpenRegular(const std::string& path, struct stat& facts, std::error_code& error) {
  return KeepIfRegular(OpenPath(path, kOpenToRead), facts, error);
}

bool IsExpected(const struct stat& facts, const FileIdentity& expected) {
  return facts.st_dev == expected.device && facts.st_ino == expected.inode &&
         facts.st_size == expected.size;
}

// Whether the file opened is the one the scan met. The reason is kept only when the system refused
// the file; a name that is gone, or now leads to a folder, a device or a symbolic link, is a file
// that changed.
bool IsExpectedFile(const FileDescriptor& file, const struct stat& facts,
                    const FileIdentity& expected, std::error_code& error) {
  if (IsChangedNotRefused(error)) error.clear();
  return file.IsOpen() && IsExpected(facts, expected);
}

// Reads until `enough` bytes are in (at most `size`), the file ends or a read fails; false when
// one failed, with what came before it counted in `filled`. A file system may hand back less than
// asked for before the end of the file; only a read of nothing says the end has come.
bool Fill(int descriptor, std::int64_t offset, std::byte* buffer, std::size_t size,
          std::size_t enough, std::size_t& filled) {
  filled = 0;
  do {
    const ssize_t got = sys::ReadAt(descriptor, buffer + filled, size - filled,
                                    offset + static_cast<std::int64_t>(filled));
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  } while (filled < enough && filled < size);
  return true;
}

}  // namespace

ReadOnlyFile ReadOnlyFile::Open(const std::string& path, std::error_code& error) {
  struct stat facts {};
  FileDescriptor file = OpenRegular(path, facts, error);
  if (!file.IsOpen()) {
    return {};
  }
  return ReadOnlyFile(std::move(file), facts.st_size);
}

ReadOnlyFile ReadOnlyFile::OpenExpected(const std::string& path, const FileIdentity& expected) {
  std::error_code ignored;
  return OpenExpected(path, expected, ignored);
}

ReadOnlyFile ReadOnlyFile::OpenExpected(const std::string& path, const FileIdentity& expected,
                                        std::error_code& error) {
  struct stat facts {};
  FileDescriptor file = OpenRegular(path, facts, error);
  if (!IsExpectedFile(file, facts, expected, error)) return {};
  return ReadOnlyFile(std::move(file), facts.st_size);
}

FolderToRead::FolderToRead(std::string path)
    : path_(std::move(path)), descriptor_(OpenPath(path_, O_PATH | O_DIRECTORY)) {}

ReadOnlyFile ReadOnlyFile::OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                          const FileIdentity& expected) {
  std::error_code ignored;
  return OpenExpectedIn(folder, name, expected, ignored);
}

ReadOnlyFile ReadOnlyFile::OpenExpectedIn(const FolderToRead& folder, std::string_view name,
                                          const FileIdentity& expected, std::error_code& error) {
  if (!folder.descriptor_.IsOpen()) {
    return OpenExpected(JoinPath(folder.Path(), name), expected, error);
  }
  struct stat facts {};
  FileDescriptor file =
      KeepIfRegular(FileDescriptor(sys::OpenAt(folder.descriptor_.Get(), std::string(name).c_str(),
                                               kOpenToRead | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)),
                    facts, error);
  if (!IsExpectedFile(file, facts, expected, error)) return {};
  return ReadOnlyFile(std::move(file), facts.st_size);
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, std::byte* buffer, std::size_t size,
                                  std::size_t enough, std::error_code& error) const {
  std::size_t filled = 0;
  error.clear();
  if (Fill(descriptor_.Get(), offset, buffer, size, enough, filled)) {
    return static_cast<std::int64_t>(filled);
  }
  error.assign(errno, std::generic_category());
  return -1;
}

std::size_t ReadOnlyFile::Read(std::int64_t offset, std::span<std::byte> buffer) const {
  std::size_t filled = 0;
  if (IsOpen())
    Fill(descriptor_.Get(), offset, buffer.data(), buffer.size(), buffer.size(), filled);
  return filled;
}

}  // namespace corvane::platform
