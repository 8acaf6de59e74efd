#pragma once

// A file system of a chosen kind, made by the test in an image file and mounted through a loop
// device, in a child with mounts of its own (see private_mounts.h), so that nothing mounted
// outlives it. Needs root, the kind's mkfs tool (xfsprogs, btrfs-progs, e2fsprogs) and loop
// devices: the tests that use it are skipped elsewhere, and say why.

#include <sys/mount.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/private_mounts.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {

// BtrfsCompressed is mounted with compress-force=zstd: its extents are stored compressed.
// Ext4WithSecondTimes keeps times in whole seconds, as ext3, vfat and some network file systems
// do: its inodes of 128 bytes have no room for nanoseconds.
enum class FileSystemKind {
  Xfs,
  Btrfs,
  BtrfsCompressed,
  Ext4,
  XfsWithoutReflink,
  Tmpfs,
  Ext4WithSecondTimes
};

inline const char* NameOf(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::Xfs:
      return "xfs";
    case FileSystemKind::Btrfs:
      return "btrfs";
    case FileSystemKind::BtrfsCompressed:
      return "btrfs_zstd";
    case FileSystemKind::Ext4:
      return "ext4";
    case FileSystemKind::XfsWithoutReflink:
      return "xfs_without_reflink";
    case FileSystemKind::Tmpfs:
      return "tmpfs";
    case FileSystemKind::Ext4WithSecondTimes:
      return "ext4_with_second_times";
  }
  return "?";
}

// Makes a file system of `kind` and mounts it on `mountPoint`; false when this system cannot.
inline bool MountNewFileSystem(FileSystemKind kind, const TempTree& tree,
                               const std::string& mountPoint) {
  if (kind == FileSystemKind::Tmpfs) {
    return ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256m") == 0;
  }
  const std::string image = tree.Path("image");
  // Sparse: only what the file system writes takes room. XFS wants 300 MiB at least.
  tree.SparseFile("image", std::int64_t{320} << 20);
  const char* make = "";
  const char* options = "loop";
  switch (kind) {
    case FileSystemKind::Xfs:
      make = "mkfs.xfs -q -m reflink=1";
      break;
    case FileSystemKind::XfsWithoutReflink:
      make = "mkfs.xfs -q -m reflink=0";
      break;
    case FileSystemKind::Btrfs:
      make = "mkfs.btrfs -q";
      break;
    case FileSystemKind::BtrfsCompressed:
      make = "mkfs.btrfs -q";
      options = "loop,compress-force=zstd";
      break;
    case FileSystemKind::Ext4:
      make = "mkfs.ext4 -q";
      break;
    case FileSystemKind::Ext4WithSecondTimes:
      make = "mkfs.ext4 -q -I 128";
      break;
    case FileSystemKind::Tmpfs:
      break;
  }
  const std::string commands = std::string(make) + " '" + image + "' >/dev/null 2>&1 && mount -o " +
                               options + " '" + image + "' '" + mountPoint + "' >/dev/null 2>&1";
  return std::system(commands.c_str()) == 0;
}

// Runs `body` with the mount point of a new file system of `kind`, in a child with mounts of its
// own, and returns the child's exit status: kCannotMount when the file system could not be made,
// 1 when `body` recorded a failure (the child prints it), else 0.
inline int OnNewFileSystem(FileSystemKind kind,
                           const std::function<void(const std::string& mountPoint)>& body) {
  const TempTree tree;
  const std::string mountPoint = tree.Folder("mnt");
  return WithPrivateMounts([&] {
    if (!MountNewFileSystem(kind, tree, mountPoint)) return kCannotMount;
    body(mountPoint);
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

inline std::string CannotMountReason(FileSystemKind kind) {
  return std::string("cannot make and mount ") + NameOf(kind) +
         " here (needs root, loop devices and its mkfs: xfsprogs, btrfs-progs, e2fsprogs)";
}

}  // namespace corvane::testing
