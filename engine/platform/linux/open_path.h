#pragma once

// Opening paths without following symbolic links, shared by the listing and the deletion.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace corvane::platform {

// Owns one file descriptor; -1 when it holds none.
class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~UniqueDescriptor() { Reset(); }
  UniqueDescriptor(UniqueDescriptor&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

  int Get() const { return descriptor_; }
  bool IsOpen() const { return descriptor_ >= 0; }
  // Hands the descriptor to the caller, who closes it.
  int Release() { return std::exchange(descriptor_, -1); }

 private:
  void Reset() {
    if (descriptor_ >= 0) {
      const int savedErrno = errno;
      ::close(std::exchange(descriptor_, -1));
      errno = savedErrno;
    }
  }
  int descriptor_ = -1;
};

inline std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Opens each folder of `parts` in turn, from "/" or the working folder, never following a
// symbolic link; a link on the way fails with ENOTDIR. -1 with errno set on failure.
inline int OpenFoldersWithoutLinks(bool absolute, const std::vector<std::string>& parts,
                                   std::size_t count) {
  UniqueDescriptor current(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t i = 0; current.IsOpen() && i < count; ++i) {
    current = UniqueDescriptor(::openat(current.Get(), parts[i].c_str(),
                                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current.Release();
}

// open() that never follows a link in the last part, with a component-wise fallback for paths
// longer than the system accepts in one call.
inline int OpenPath(const std::string& path, int flags) {
  flags |= O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  const int descriptor = ::open(path.c_str(), flags);
  if (descriptor >= 0 || errno != ENAMETOOLONG) {
    return descriptor;
  }
  const std::vector<std::string> parts = PathParts(path);
  if (parts.empty()) {
    return -1;
  }
  const UniqueDescriptor folder(
      OpenFoldersWithoutLinks(path.starts_with('/'), parts, parts.size() - 1));
  if (!folder.IsOpen()) {
    return -1;
  }
  return ::openat(folder.Get(), parts.back().c_str(), flags);
}

// A folder to use with the *at calls, reached without following a symbolic link anywhere on
// its path. -1 with errno set on failure.
inline int OpenFolderWithoutLinks(const std::string& path) {
  const std::vector<std::string> parts = PathParts(path);
  return OpenFoldersWithoutLinks(path.starts_with('/'), parts, parts.size());
}

}  // namespace corvane::platform
