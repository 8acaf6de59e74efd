#pragma once

// The one owner of an open file of the system. The number is the C runtime's, which Linux uses
// for everything and which the Windows runtime hands out for its handles too.

#include <utility>

namespace corvane::platform {

// Closes the file it holds when it goes; -1 when it holds none.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      descriptor_ = other.Release();
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Hands the number to the caller, who closes it.
  int Release() { return std::exchange(descriptor_, -1); }

 private:
  // Leaves errno as it was, so that a failure's reason outlives the cleanup after it.
  void Close();

  int descriptor_ = -1;
};

}  // namespace corvane::platform
