#pragma once

// The system calls the Linux layer makes to list, look at, read, remove and share files, reached
// through one table of pointers. The table holds the real calls; a test puts others in to make a
// chosen call fail (EIO, EINTR, a short read) at a chosen moment, and puts the real ones back
// after.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>

struct file_dedupe_range;
struct fiemap;

namespace corvane::platform {

struct SystemCalls {
  int (*open)(const char* path, int flags);
  int (*openat)(int folder, const char* name, int flags);
  int (*fstat)(int descriptor, struct stat* facts);
  int (*statx)(int folder, const char* name, int flags, unsigned mask, struct statx* facts);
  ssize_t (*pread)(int descriptor, void* buffer, std::size_t size, off_t offset);
  ssize_t (*getdents64)(int descriptor, void* buffer, std::size_t size);
  int (*fstatat)(int folder, const char* name, struct stat* facts, int flags);
  int (*unlinkat)(int folder, const char* name, int flags);
  int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*ioctl)(int descriptor, unsigned long request, void* argument);
  int (*clock_gettime)(clockid_t clock, struct timespec* time);
  int (*fcntl)(int descriptor, int command, int argument);
};

// The calls of the system itself.
const SystemCalls& RealSystemCalls();
// The calls the layer makes: the real ones unless a test has replaced some.
SystemCalls& ActiveSystemCalls();

// The layer's way in: each goes through the active table and repeats a call that a signal
// interrupted (EINTR) before it did anything. -1 with errno set on failure, as the system's.
namespace sys {
int Open(const char* path, int flags);
int OpenAt(int folder, const char* name, int flags);
int FileStatus(int descriptor, struct stat& facts);
int StatX(int folder, const char* name, int flags, unsigned mask, struct statx& facts);
ssize_t ReadAt(int descriptor, void* buffer, std::size_t size, off_t offset);
ssize_t ListFolder(int descriptor, void* buffer, std::size_t size);
int StatAt(int folder, const char* name, struct stat& facts, int flags);
int UnlinkAt(int folder, const char* name, int flags);
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
// FIDEDUPERANGE on the file the blocks are shared from.
int DedupeRange(int source, struct file_dedupe_range& request);
// FS_IOC_FIEMAP: where the file's bytes lie, and which of them share blocks with other files.
int MapExtents(int descriptor, struct fiemap& map);
// The time now on `clock`.
int ClockTime(clockid_t clock, struct timespec& time);
// F_SETLEASE with `type` (F_RDLCK, F_UNLCK) on an open file.
int SetLease(int descriptor, int type);
// F_GETLEASE: the lease the open file holds now; F_UNLCK once someone began to break it.
int GetLease(int descriptor);
}  // namespace sys

}  // namespace corvane::platform
