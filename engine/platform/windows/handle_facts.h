#pragma once

// What the system tells about an open file or folder, in the engine's terms.

#include <windows.h>

#include <string>
#include <utility>

#include "engine/platform/file_system.h"

namespace corvane::platform {

// Closes the handle it holds when it goes.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (IsOpen()) ::CloseHandle(handle_);
  }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      ScopedHandle gone(std::exchange(handle_, other.Release()));
    }
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Seconds and nanoseconds since 1970 from the system's 100-nanosecond steps since 1601.
FileTime FromFileTime(const FILETIME& time);

// The kind of a node from its attributes and, for a reparse point, its tag: links, junctions and
// mount points (and reparse points listed without a tag) are never followed, so they are Other.
EntryKind KindOfAttributes(DWORD attributes, DWORD reparseTag);

// Opens a node without following a reparse point and without keeping anyone from using it; a
// folder opens too. Nothing open, with the last error set, on failure.
ScopedHandle OpenForFacts(const std::wstring& longPath);

// Kind, identity (volume serial and file index), size and times of an open node; false, with
// the last error set, when the system will not say.
bool StatHandle(HANDLE handle, NodeStatus& status, DWORD* attributes = nullptr);

}  // namespace corvane::platform

namespace corvane::platform {

// Hands an open handle to the C runtime, whose number then owns it (see FileDescriptor).
// Nothing open, with errno set, when the runtime has no number left; the handle is closed then.
FileDescriptor DescriptorOf(ScopedHandle handle);
HANDLE HandleOf(const FileDescriptor& descriptor);

}  // namespace corvane::platform
