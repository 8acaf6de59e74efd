#pragma once

#include <cstdint>

namespace corvane {

// A point in time as the file system reports it: UTC seconds since 1970 and nanoseconds.
struct FileTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;

  // One number, for compact storage; covers the years 1678 to 2262.
  std::int64_t ToNanoseconds() const { return seconds * kNanosecondsPerSecond + nanoseconds; }
  static FileTime FromNanoseconds(std::int64_t total) {
    std::int64_t wholeSeconds = total / kNanosecondsPerSecond;
    std::int64_t rest = total % kNanosecondsPerSecond;
    if (rest < 0) {
      --wholeSeconds;
      rest += kNanosecondsPerSecond;
    }
    return {wholeSeconds, static_cast<std::int32_t>(rest)};
  }

  static constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
};

// What the scan met at a path: enough to tell later whether the file there is still that file,
// unchanged.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileTime modified;

  bool SameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace corvane
