#pragma once

// Running a test's body in a child with mounts of its own, so that nothing mounted outlives it.
// Mounting needs root: the tests that use it are skipped elsewhere.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace corvane::testing {

// The child's exit status when it may not mount.
constexpr int kCannotMount = 77;

// Runs `body` in a child with private mounts and returns its exit status.
inline int WithPrivateMounts(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      ::_exit(kCannotMount);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

}  // namespace corvane::testing
