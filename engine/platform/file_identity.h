#pragma once

#include <cstdint>

namespace corvane {

// A point in time as the file system reports it: UTC seconds since 1970 and nanoseconds. The two
// stay apart: one count of nanoseconds would overflow before 1677 and after 2262.
struct FileTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// What the scan met at a path: enough to tell later whether the file there is still that file,
// unchanged. The change time is the inode's (ctime; ChangeTime on Windows): any write or change
// of the file moves it, and unlike the modification time no ordinary program can put it back.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileTime modified;
  FileTime changed;

  bool SameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace corvane
