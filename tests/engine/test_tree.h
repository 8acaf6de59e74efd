#pragma once

// Small file trees built by each test in a temporary folder of its own.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scan_engine.h"

namespace corvane::testing {

class TempTree {
 public:
  // In the system's temporary folder, or below `base`.
  explicit TempTree(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "corvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    // Tests that drop privileges must still reach the tree.
    ::chmod(root_.c_str(), 0755);
  }
  ~TempTree() {
    std::error_code ignored;
    MakeWritable(root_);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }

  std::string Folder(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    return Path(relative);
  }

  std::string File(const std::string& relative, const std::string& content) const {
    MakeParent(relative);
    std::ofstream out(Path(relative), std::ios::binary);
    out << content;
    return Path(relative);
  }

  // A file of the given size whose bytes are all zero, without using the disk for them.
  std::string SparseFile(const std::string& relative, std::int64_t size) const {
    MakeParent(relative);
    const int fd = ::open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return Path(relative);
  }

  // Two folders, each with a one-byte file "small" and a 5 GiB file "huge.img", equal in both:
  // a scan groups the small pair at once and then compares the huge pair for seconds.
  void SmallAndHugeCopies(const std::string& first, const std::string& second) const {
    constexpr std::int64_t kFiveGiB = std::int64_t{5} << 30;
    for (const auto& folder : {first, second}) {
      File(folder + "/small", "s");
      SparseFile(folder + "/huge.img", kFiveGiB);
    }
  }

  void Symlink(const std::string& target, const std::string& relative) const {
    MakeParent(relative);
    std::filesystem::create_symlink(target, Path(relative));
  }

  void HardLink(const std::string& existing, const std::string& relative) const {
    MakeParent(relative);
    std::filesystem::create_hard_link(Path(existing), Path(relative));
  }

  void Fifo(const std::string& relative) const {
    MakeParent(relative);
    EXPECT_EQ(::mkfifo(Path(relative).c_str(), 0644), 0);
  }

 private:
  void MakeParent(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
  }
  static void MakeWritable(const std::string& root) {
    std::error_code ignored;
    ::chmod(root.c_str(), 0755);
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        ::chmod(it->path().c_str(), 0755);
      }
    }
  }

  std::string root_;
};

// The groups of an index as lists of full paths, in list and location order.
inline std::vector<std::vector<std::string>> GroupPaths(const DuplicateIndex& groups) {
  std::vector<std::vector<std::string>> result;
  for (const DuplicateGroup& group : groups) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < group.LocationCount(); ++i) paths.push_back(group.FullPath(i));
    result.push_back(paths);
  }
  return result;
}

inline std::vector<std::vector<std::string>> ScanGroups(const std::vector<std::string>& roots,
                                                        const ScanOptions& options = {}) {
  ScanEngine engine;
  engine.Run(roots, options);
  return GroupPaths(engine.Groups());
}

// Runs `body` as an unprivileged user when the tests run as root (permission tests mean nothing to
// root), and returns its exit status. The body reports through its exit status.
// Whether anything, a dangling link included, stands at the path.
inline bool Exists(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0;
}

inline ino_t Inode(const std::string& path) {
  struct stat facts {};
  ::lstat(path.c_str(), &facts);
  return facts.st_ino;
}

// Puts an environment variable back as it was when it goes; sets it meanwhile when given a value.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
  }
  ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

}  // namespace corvane::testing
