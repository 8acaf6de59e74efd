/*
 * Opens a path read-only and hands back an owning handle that remembers the file's size at that
 * moment, refusing anything but a regular file. Read then fills buffers from any offset with
 * positioned reads, so it keeps no file position. Moves pass the descriptor on and leave the
 * source at -1 with size 0, so only one object ever closes it. Failures go to the caller's
 * error_code.
 */
#include "engine/platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/platform/linux/open_path.h"

namespace corvane::platform {
namespace {

// The one failure of our own: the name leads to something other than a regular file.
class NotRegularFileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "corvane.file"; }
  std::string message(int) const override { return "Not a regular file"; }
};

// The category is one function-local static, so every error made here compares equal by category;
// 1 is its only code.
std::error_code NotRegularFile() {
  static const NotRegularFileCategory category;
  return {1, category};
}

}  // namespace

FileBytes::~FileBytes() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0)) {}

// Without the self-check the descriptor would be closed and then taken back from itself.
FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

// The error is cleared first so success leaves it empty; on each early return the UniqueDescriptor
// closes the file, and Release hands it over only at the end.
FileBytes FileBytes::Open(const std::string& path, std::error_code& error) {
  error.clear();
  // O_NONBLOCK: should the name now be a FIFO, the open must not wait for a writer.
  UniqueDescriptor file(OpenPath(path, O_RDONLY | O_NONBLOCK));
  if (!file.IsOpen()) {
    error.assign(errno, std::generic_category());
    return {};
  }
  struct stat facts {};
  if (::fstat(file.Get(), &facts) != 0) {
    error.assign(errno, std::generic_category());
    return {};
  }
  if (!S_ISREG(facts.st_mode)) {
    error = S_ISDIR(facts.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                   : NotRegularFile();
    return {};
  }
  // The size is the one fstat saw at open; later growth is not reflected.
  return FileBytes(file.Release(), facts.st_size);
}

// Retries on EINTR and stops at end of file or another error, so a short count is the only sign of
// either. Example: a 10-byte file read at offset 8 into 4 bytes gets 2, then 0, and returns 2.
std::size_t FileBytes::Read(std::int64_t offset, std::span<std::byte> buffer) const {
  std::size_t filled = 0;
  while (descriptor_ >= 0 && filled < buffer.size()) {
    const ssize_t count = ::pread(descriptor_, buffer.data() + filled, buffer.size() - filled,
                                  static_cast<off_t>(offset) + static_cast<off_t>(filled));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

}  // namespace corvane::platform
