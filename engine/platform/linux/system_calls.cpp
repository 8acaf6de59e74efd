/*
 * Fills the table of system calls with the real ones and sends every sys:: function through the
 * table that is active at that moment, so a test that swaps one pointer in ActiveSystemCalls
 * changes what the next call does. Each sys:: function except ClockTime repeats its call while it
 * fails with EINTR. Any other failure, and every success, comes back exactly as the call gave it.
 * The table is one global, read again on each call.
 */
#include "engine/platform/linux/system_calls.h"

#include <dirent.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::platform {
namespace {

// Wrappers, not the functions themselves: open is variadic, and the C library may declare some of
// these inline.
constexpr SystemCalls kRealCalls{
    [](const char* path, int flags) { return ::open(path, flags); },
    [](int folder, const char* name, int flags) { return ::openat(folder, name, flags); },
    [](int descriptor, struct stat* facts) { return ::fstat(descriptor, facts); },
    [](int folder, const char* name, int flags, unsigned mask, struct statx* facts) {
      return ::statx(folder, name, flags, mask, facts);
    },
    [](int descriptor, void* buffer, std::size_t size, off_t offset) {
      return ::pread(descriptor, buffer, size, offset);
    },
    [](int descriptor, void* buffer, std::size_t size) {
      return ::getdents64(descriptor, buffer, size);
    },
    [](int folder, const char* name, struct stat* facts, int flags) {
      return ::fstatat(folder, name, facts, flags);
    },
    [](int folder, const char* name, int flags) { return ::unlinkat(folder, name, flags); },
    [](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
      return ::renameat2(fromFolder, from, toFolder, to, flags);
    },
    [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
      return ::linkat(fromFolder, from, toFolder, to, flags);
    },
    [](int descriptor, unsigned long request, void* argument) {
      return ::ioctl(descriptor, request, argument);
    },
    [](clockid_t clock, struct timespec* time) { return ::clock_gettime(clock, time); },
    [](int descriptor, int command, int argument) {
      return ::fcntl(descriptor, command, argument);
    },
};

// Starts as a copy of the real table. A test undoes its changes by writing RealSystemCalls() back
// into it.
SystemCalls activeCalls = kRealCalls;

// Repeats the call until it succeeds or fails with something other than EINTR. For example, a
// pread that fails twice with EINTR and then returns 512 is made three times, and 512 comes back.
// The loop has no limit while the call keeps being interrupted.
template <typename Call>
auto RetryInterrupted(const Call& call) {
  for (;;) {
    const auto result = call();
    // errno is looked at only when the result is negative, so a success returns at once even if
    // errno still holds an old EINTR.
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

// Returns the constant, not activeCalls, so it stays the real table whatever a test wrote into the
// active one.
const SystemCalls& RealSystemCalls() { return kRealCalls; }

// A reference, so a test's writes land in the table that every sys:: call below reads.
SystemCalls& ActiveSystemCalls() { return activeCalls; }

namespace sys {

int Open(const char* path, int flags) {
  // The lambda captures by reference, so each retry passes the same arguments again.
  return RetryInterrupted([&] { return activeCalls.open(path, flags); });
}

int OpenAt(int folder, const char* name, int flags) {
  return RetryInterrupted([&] { return activeCalls.openat(folder, name, flags); });
}

int FileStatus(int descriptor, struct stat& facts) {
  return RetryInterrupted([&] { return activeCalls.fstat(descriptor, &facts); });
}

int StatX(int folder, const char* name, int flags, unsigned mask, struct statx& facts) {
  return RetryInterrupted([&] { return activeCalls.statx(folder, name, flags, mask, &facts); });
}

ssize_t ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset) {
  return RetryInterrupted([&] { return activeCalls.pread(descriptor, buffer, size, offset); });
}

ssize_t ListFolder(int descriptor, void* buffer, std::size_t size) {
  return RetryInterrupted([&] { return activeCalls.getdents64(descriptor, buffer, size); });
}

int StatAt(int folder, const char* name, struct stat& facts, int flags) {
  return RetryInterrupted([&] { return activeCalls.fstatat(folder, name, &facts, flags); });
}

int UnlinkAt(int folder, const char* name, int flags) {
  return RetryInterrupted([&] { return activeCalls.unlinkat(folder, name, flags); });
}

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  return RetryInterrupted(
      [&] { return activeCalls.renameat2(fromFolder, from, toFolder, to, flags); });
}

int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return RetryInterrupted(
      [&] { return activeCalls.linkat(fromFolder, from, toFolder, to, flags); });
}

int DedupeRange(int source, struct file_dedupe_range& request) {
  // The kernel writes its per-destination status and deduplicated byte counts back into `request`,
  // so the caller reads them there after the call.
  return RetryInterrupted([&] { return activeCalls.ioctl(source, FIDEDUPERANGE, &request); });
}

int MapExtents(int descriptor, struct fiemap& map) {
  // The kernel fills the extents it mapped into `map`, up to the count the caller set aside in it.
  return RetryInterrupted([&] { return activeCalls.ioctl(descriptor, FS_IOC_FIEMAP, &map); });
}

int ClockTime(clockid_t clock, struct timespec& time) {
  // Made once, without the retry loop: clock_gettime is not among the calls a signal interrupts.
  return activeCalls.clock_gettime(clock, &time);
}

int SetLease(int descriptor, int type) {
  return RetryInterrupted([&] { return activeCalls.fcntl(descriptor, F_SETLEASE, type); });
}

int GetLease(int descriptor) {
  // F_GETLEASE ignores its argument; 0 is passed only because the table's fcntl always takes
  // three.
  return RetryInterrupted([&] { return activeCalls.fcntl(descriptor, F_GETLEASE, 0); });
}

}  // namespace sys
}  // namespace corvane::platform
