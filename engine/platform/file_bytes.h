#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace corvane::platform {

// A regular file opened for reading, read a piece at a time, so that a file of any size can be
// looked at without holding it in memory. The path is a byte string, as the scan met it; a
// symbolic link in its last part is not followed.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // An empty object and the system's error when the path cannot be opened as a regular file.
  static FileBytes Open(const std::string& path, std::error_code& error);

  bool IsOpen() const { return descriptor_ >= 0; }
  // The size when it was opened.
  std::int64_t Size() const { return size_; }
  // Fills `buffer` from `offset` on and says how many bytes it read: fewer at the end of the
  // file, where it has shrunk since it was opened, or where a read failed.
  std::size_t Read(std::int64_t offset, std::span<std::byte> buffer) const;

 private:
  FileBytes(int descriptor, std::int64_t size) : descriptor_(descriptor), size_(size) {}

  int descriptor_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace corvane::platform

namespace corvane {
// The window still names the viewer's reader without the platform's namespace.
using platform::FileBytes;
}  // namespace corvane
