/*
 * Lists folders and reads the facts of their entries for the scan. Directory owns a descriptor and
 * a 32 KiB buffer: Next refills the buffer in batches of raw records and hands them out one by
 * one, while StatChild, StatSelf and StatPath all go through StatAt, which fills a NodeStatus from
 * statx. Two further methods read hidden and system flags on file systems that keep them.
 */
#include "engine/platform/file_system.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"

#ifndef STATX_MNT_ID
// The mount id is used only when the kernel sets this bit in stx_mask; otherwise StatAt stores 0.
#define STATX_MNT_ID 0x00001000U
#endif

namespace corvane::platform {
namespace {

constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kFuseMagic = 0x65735546;

// DT_UNKNOWN stays apart from Other: the listing did not say what the entry is, so the caller has
// to stat it to learn.
EntryKind KindOfDirent(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return EntryKind::Directory;
    case DT_REG:
      return EntryKind::Regular;
    case DT_UNKNOWN:
      return EntryKind::Unknown;
    default:
      return EntryKind::Other;
  }
}

EntryKind KindOfMode(unsigned mode) {
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISREG(mode)) return EntryKind::Regular;
  return EntryKind::Other;
}

// The caller's flags are always joined with AT_SYMLINK_NOFOLLOW and AT_NO_AUTOMOUNT, so a link is
// described as itself and an unmounted automount point is not mounted. Returns false with errno
// set by statx, leaving `status` untouched.
bool StatAt(int directory, const char* name, int flags, NodeStatus& status) {
  struct statx facts {};
  const unsigned wanted = STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_CTIME |
                          STATX_BTIME | STATX_MNT_ID | STATX_NLINK;
  if (sys::StatX(directory, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, wanted, facts) !=
      0) {
    return false;
  }
  status.kind = KindOfMode(facts.stx_mode);
  status.identity.device = makedev(facts.stx_dev_major, facts.stx_dev_minor);
  status.identity.inode = facts.stx_ino;
  status.identity.size = static_cast<std::int64_t>(facts.stx_size);
  status.identity.modified = {facts.stx_mtime.tv_sec,
                              static_cast<std::int32_t>(facts.stx_mtime.tv_nsec)};
  status.identity.changed = {facts.stx_ctime.tv_sec,
                             static_cast<std::int32_t>(facts.stx_ctime.tv_nsec)};
  // Some file systems report a birth time of exactly 0 for a file whose birth they did not keep.
  const bool born = (facts.stx_mask & STATX_BTIME) &&
                    (facts.stx_btime.tv_sec != 0 || facts.stx_btime.tv_nsec != 0);
  // Without a kept birth time the modification time stands in for it.
  status.created =
      born ? FileTime{facts.stx_btime.tv_sec, static_cast<std::int32_t>(facts.stx_btime.tv_nsec)}
           : status.identity.modified;
  // Zero for both the mount id and the link count means the kernel did not report them.
  status.mountId = (facts.stx_mask & STATX_MNT_ID) ? facts.stx_mnt_id : 0;
  status.linkCount = (facts.stx_mask & STATX_NLINK) ? facts.stx_nlink : 0;
  return true;
}

}  // namespace

// ---- Directory ----

namespace {
constexpr std::size_t kBatchSize = std::size_t{32} * 1024;
}  // namespace

// The buffer is left uninitialised: Next reads only the bytes the kernel wrote, up to batchSize_.
Directory::Directory(FileDescriptor descriptor)
    : descriptor_(std::move(descriptor)),
      batch_(std::make_unique_for_overwrite<std::byte[]>(kBatchSize)) {}

Directory Directory::Open(const std::string& path, std::error_code& error) {
  FileDescriptor descriptor = OpenPath(path, O_RDONLY | O_DIRECTORY);
  if (!descriptor.IsOpen()) {
    error.assign(errno, std::generic_category());
    return {};
  }
  error.clear();
  return Directory(std::move(descriptor));
}

// O_NOFOLLOW makes a child that is a link fail rather than be entered; OpenParent uses this with
// "..".
Directory Directory::OpenChild(const char* name, std::error_code& error) const {
  FileDescriptor descriptor(
      sys::OpenAt(Descriptor(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!descriptor.IsOpen()) {
    error.assign(errno, std::generic_category());
    return {};
  }
  error.clear();
  return Directory(std::move(descriptor));
}

Directory Directory::OpenParent(std::error_code& error) const { return OpenChild("..", error); }

// Once the current batch is used up, asks for another; false at end of listing or on error, and
// listingError_ tells the two apart. Each record's d_reclen gives the step to the next.
bool Directory::Next(DirectoryEntry& entry) {
  if (batchPosition_ >= batchSize_) {
    const ssize_t got = sys::ListFolder(Descriptor(), batch_.get(), kBatchSize);
    if (got < 0) {
      listingError_.assign(errno, std::generic_category());
      return false;
    }
    if (got == 0) {
      return false;
    }
    batchSize_ = static_cast<std::size_t>(got);
    batchPosition_ = 0;
  }
  const auto* found = reinterpret_cast<const dirent64*>(batch_.get() + batchPosition_);
  batchPosition_ += found->d_reclen;
  entry.name = found->d_name;
  entry.length = std::char_traits<char>::length(found->d_name);
  entry.kind = KindOfDirent(found->d_type);
  return true;
}

bool Directory::StatChild(const char* name, NodeStatus& status) const {
  return StatAt(Descriptor(), name, 0, status);
}

// AT_EMPTY_PATH with an empty name describes the open folder itself.
bool Directory::StatSelf(NodeStatus& status) const {
  return StatAt(Descriptor(), "", AT_EMPTY_PATH, status);
}

// Compares the statfs type with MSDOS_SUPER_MAGIC and the three constants above; false also when
// fstatfs fails.
bool Directory::KeepsDosAttributes() const {
  struct statfs facts {};
  if (::fstatfs(Descriptor(), &facts) != 0) {
    return false;
  }
  const long type = static_cast<long>(facts.f_type);
  return type == MSDOS_SUPER_MAGIC || type == kExfatMagic || type == kNtfsMagic ||
         type == kFuseMagic;
}

// O_NONBLOCK keeps the open from waiting should the child be a FIFO. The FAT ioctl is tried first,
// then the big-endian xattr, converted with ntohl; when both fail, or the open does, default
// attributes are returned.
DosAttributes Directory::DosAttributesOfChild(const char* name) const {
  const FileDescriptor child(
      sys::OpenAt(Descriptor(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!child.IsOpen()) {
    return {};
  }
  DosAttributes attributes;
  std::uint32_t bits = 0;
  std::uint32_t bigEndian = 0;
  if (::ioctl(child.Get(), FAT_IOCTL_GET_ATTRIBUTES, &bits) == 0) {
    attributes = {(bits & ATTR_HIDDEN) != 0, (bits & ATTR_SYS) != 0};
  } else if (::fgetxattr(child.Get(), "system.ntfs_attrib_be", &bigEndian, sizeof bigEndian) ==
             static_cast<ssize_t>(sizeof bigEndian)) {
    bits = ntohl(bigEndian);
    attributes = {(bits & ATTR_HIDDEN) != 0, (bits & ATTR_SYS) != 0};
  }
  return attributes;
}

// A relative path is taken from the working folder; a final link is not followed.
bool StatPath(const std::string& path, NodeStatus& status) {
  return StatAt(AT_FDCWD, path.c_str(), 0, status);
}

}  // namespace corvane::platform
