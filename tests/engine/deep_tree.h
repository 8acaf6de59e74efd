#pragma once

// A chain of folders far deeper than a path the system accepts in one call, built and removed
// through folder descriptors, for tests of the walk's depth.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane::testing {

// Below `root`: depth nested folders named "d", with two copies of bottom.dat in folders "p" and
// "q" of the deepest one, and two copies of top.dat in "p" and "q" of the root.
class DeepChain {
 public:
  DeepChain(std::string root, int depth) : root_(std::move(root)), depth_(depth) {
    const int top = Open(root_.c_str());
    PutCopies(top, "top.dat", "top");
    ::close(top);
    int folder = Open(root_.c_str());
    for (int level = 0; level < depth_; ++level) {
      ::mkdirat(folder, "d", 0755);
      const int next = ::openat(folder, "d", O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      if (next < 0) throw std::runtime_error("cannot build the deep chain");
      folder = next;
    }
    PutCopies(folder, "bottom.dat", "bottom");
    // An open deepest folder would keep every folder above it in the kernel's cache after its
    // removal, and each removal would then walk all those before it.
    ::close(folder);
  }
  // Removes the chain from the bottom up, one folder at a time.
  ~DeepChain() {
    int folder = Open(root_.c_str());
    for (int level = 0; level < depth_; ++level) {
      const int next = ::openat(folder, "d", O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      if (next < 0) return;
      folder = next;
    }
    RemoveCopies(folder, "bottom.dat");
    for (int level = 0; level < depth_; ++level) {
      const int parent = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      if (parent < 0) return;
      ::unlinkat(parent, "d", AT_REMOVEDIR);
      folder = parent;
    }
    ::close(folder);
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

 private:
  static int Open(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

  static void PutCopies(int folder, const char* name, const std::string& content) {
    for (const char* side : {"p", "q"}) {
      ::mkdirat(folder, side, 0755);
      const int sideFolder = ::openat(folder, side, O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int file = ::openat(sideFolder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      (void)!::write(file, content.data(), content.size());
      ::close(file);
      ::close(sideFolder);
    }
  }

  static void RemoveCopies(int folder, const char* name) {
    for (const char* side : {"p", "q"}) {
      const int sideFolder = ::openat(folder, side, O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::unlinkat(sideFolder, name, 0);
      ::close(sideFolder);
      ::unlinkat(folder, side, AT_REMOVEDIR);
    }
  }

  std::string root_;
  int depth_;
};

// A memory file system where there is one: building and removing a deep chain on a disk waits on
// the disk's journal for many seconds.
inline std::filesystem::path FastTemporaryFolder() {
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
             ? std::filesystem::path("/dev/shm")
             : std::filesystem::temp_directory_path();
}

// Lowers the limit of open files for as long as it lives.
class OpenFileLimit {
 public:
  explicit OpenFileLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  OpenFileLimit(const OpenFileLimit&) = delete;
  OpenFileLimit& operator=(const OpenFileLimit&) = delete;

 private:
  rlimit saved_{};
};

}  // namespace corvane::testing
