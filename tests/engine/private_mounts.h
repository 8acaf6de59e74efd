#pragma once

// Running a test's body in a child with mounts of its own, so that nothing mounted outlives it.
// Mounting needs root: the tests that use it are skipped elsewhere.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <iostream>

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
    // An exception must end the child here, not run the rest of the tests in it.
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& error) {
      std::cerr << "in the child with private mounts: " << error.what() << "\n";
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

}  // namespace corvane::testing
