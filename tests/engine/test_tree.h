#pragma once

// Small file trees built by each test in a temporary folder of its own.

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/file_system.h"
#include "engine/platform/path.h"
#include "engine/platform/scanned_copy.h"
#include "engine/scan/scan_engine.h"

namespace corvane::testing {

// A path as the engine writes it (bytes; UTF-8 on Windows) in the form the standard library
// wants.
inline std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

inline std::string EnginePath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// A relative path written with "/", as the engine writes it on this system.
inline std::string WithSeparators(std::string relative) {
  std::replace(relative.begin(), relative.end(), '/', kPathSeparator);
  return relative;
}

class TempTree {
 public:
  // In the system's temporary folder, or below `base`.
  explicit TempTree(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; root_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          base / ("corvane-test-" + std::to_string(pick() % 1'000'000'000));
      if (std::filesystem::create_directory(candidate)) {
        root_ = ScanRootOf(EnginePath(candidate));
      } else if (attempt > 100) {
        throw std::runtime_error("no temporary folder");
      }
    }
    // Tests that drop privileges must still reach the tree.
    std::filesystem::permissions(NativePath(root_), std::filesystem::perms(0755));
  }
  ~TempTree() {
    std::error_code ignored;
    MakeWritable(root_);
    std::filesystem::remove_all(NativePath(root_), ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const {
    return relative.empty() ? root_ : JoinPath(root_, WithSeparators(relative));
  }

  std::string Folder(const std::string& relative) const {
    std::filesystem::create_directories(NativePath(Path(relative)));
    return Path(relative);
  }

  std::string File(const std::string& relative, const std::string& content) const {
    MakeParent(relative);
    std::ofstream out(NativePath(Path(relative)), std::ios::binary);
    out << content;
    return Path(relative);
  }

  // A file of the given size whose bytes are all zero, without using the disk for them.
  std::string SparseFile(const std::string& relative, std::int64_t size) const {
    File(relative, "");
    std::filesystem::resize_file(NativePath(Path(relative)), static_cast<std::uintmax_t>(size));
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
    std::filesystem::create_symlink(NativePath(target), NativePath(Path(relative)));
  }

  void HardLink(const std::string& existing, const std::string& relative) const {
    MakeParent(relative);
    std::filesystem::create_hard_link(NativePath(Path(existing)), NativePath(Path(relative)));
  }

#ifndef _WIN32
  void Fifo(const std::string& relative) const {
    MakeParent(relative);
    EXPECT_EQ(::mkfifo(Path(relative).c_str(), 0644), 0);
  }
#endif

 private:
  void MakeParent(const std::string& relative) const {
    std::filesystem::create_directories(NativePath(Path(relative)).parent_path());
  }
  static void MakeWritable(const std::string& root) {
    std::error_code ignored;
    const auto open = std::filesystem::perms(0755);
    std::filesystem::permissions(NativePath(root), open, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(
             NativePath(root), std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), open, ignored);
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

// Whether anything, a dangling link included, stands at the path.
inline bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(NativePath(path), error));
}

#ifndef _WIN32
inline ino_t Inode(const std::string& path) {
  struct stat facts {};
  ::lstat(path.c_str(), &facts);
  return facts.st_ino;
}
#endif

// Puts an environment variable back as it was when it goes; sets it meanwhile when given a value.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
  }
  ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name) {
    Set(name, value.c_str());
  }
  ~ScopedEnvironment() { Set(name_, saved_ ? saved_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Unsets it when given no value.
  static void Set(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
#endif
  }

  const char* name_;
  std::optional<std::string> saved_;
};

// A copy that stays, in a tree of its own, for removals whose test is about the copy that goes.
class KeptCopy {
 public:
  KeptCopy() { tree_.File("kept.txt", "kept"); }
  platform::ScannedCopy Scanned() const {
    platform::NodeStatus status;
    EXPECT_TRUE(platform::StatPath(tree_.Path("kept.txt"), status));
    return {tree_.Root(), "kept.txt", status.identity};
  }

 private:
  TempTree tree_;
};

#ifndef _WIN32
// Runs `body` as an unprivileged user when the tests run as root (permission tests mean nothing to
// root), and returns its exit status. The body reports through its exit status.
inline int RunUnprivileged(const std::function<int()>& body) {
  // A state folder that user may write: the journal of a clean-up is kept there.
  const TempTree state;
  const bool root = ::geteuid() == 0;
  if (root && ::chown(state.Root().c_str(), 65534, 65534) != 0) return 101;
  const pid_t child = ::fork();
  if (child == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(100);
    }
    ::setenv("XDG_STATE_HOME", state.Root().c_str(), 1);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}
#endif

}  // namespace corvane::testing
