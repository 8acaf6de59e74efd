// Which Linux mounts are offered for scanning, from mount lists and label folders made by the
// tests.

#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/linux/volumes.h"
#include "engine/platform/mount_watch.h"
#include "tests/engine/private_mounts.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using platform::LabelLink;
using platform::MountedVolume;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Projection of a MountedVolume onto the three fields these tests check, so ElementsAre can
// compare whole rows.
struct Row {
  std::string drive;
  std::string label;
  std::string fileSystem;
  friend bool operator==(const Row&, const Row&) = default;
  // gtest finds this through argument-dependent lookup, so a failed match prints each row as
  // {drive, "label", type}.
  friend void PrintTo(const Row& row, std::ostream* out) {
    *out << "{" << row.drive << ", \"" << row.label << "\", " << row.fileSystem << "}";
  }
};

// Copies mountPoint, label and type from each volume in the volumes' order, so order is part of
// every expectation.
std::vector<Row> RowsOf(const std::vector<MountedVolume>& drives) {
  std::vector<Row> rows;
  for (const MountedVolume& drive : drives)
    rows.push_back({drive.mountPoint, drive.label, drive.type});
  return rows;
}

// Parses the mount list text, then builds rows against the given label links; with no links
// passed, every expected label is empty.
std::vector<Row> RowsFor(const std::string& mountList, const std::vector<LabelLink>& labels = {}) {
  return RowsOf(platform::MakeDriveRows(platform::ParseMountList(mountList), labels));
}

// A desktop with a bit of everything, in mount order.
constexpr const char* kDesktop =
    "21 27 0:20 / /proc rw,relatime shared:12 - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime shared:2 - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime shared:8 - devtmpfs udev rw,size=8000k\n"
    "24 23 0:24 / /dev/pts rw,relatime - devpts devpts rw,mode=600\n"
    "27 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "28 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "29 27 0:27 / /run rw,nosuid - tmpfs tmpfs rw\n"
    "30 21 0:28 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw\n"
    "31 27 7:0 / /snap/core/123 ro,nodev - squashfs /dev/loop0 ro\n"
    "32 27 8:2 / /home rw,relatime shared:3 - ext4 /dev/sda2 rw\n"
    "33 29 0:45 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "34 33 0:46 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "35 29 8:17 / /media/ann/My\\040Disk rw shared:4 - vfat /dev/sdb1 rw\n"
    "36 27 0:50 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "37 32 0:51 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
    "38 27 8:2 /ann/photos /srv/photos rw - ext4 /dev/sda2 rw\n"
    "39 27 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n"
    "40 27 8:33 / /mnt/back\\134slash\\011tab rw - ntfs3 /dev/sdc1 rw\n"
    "41 27 0:60 /@data /data rw - btrfs /dev/sdd1 rw,subvol=/@data\n"
    "42 27 0:60 /@media /media/store rw - btrfs /dev/sdd1 rw,subvol=/@media\n"
    "43 42 0:60 /@media/films /films rw - btrfs /dev/sdd1 rw,subvol=/@media\n"
    "44 27 0:61 / /mnt/usb rw - vfat /dev/sde1 rw\n"
    "45 27 0:62 / /mnt/usb rw - exfat /dev/sdf1 rw\n"
    "46 27 0:63 / /proc/cpuinfo rw - fuse.lxcfs lxcfs rw\n";

// Expected: proc, sysfs, devtmpfs, devpts, cgroup2, tmpfs, autofs, the squashfs snap and the gvfs
// and lxcfs fuse mounts are dropped, while nfs4 and sshfs stay. /srv/photos repeats 8:2 of /home
// and /mnt/again repeats 8:17, so both go. Octal escapes are decoded: \040 to a space, \134 to a
// backslash, \011 to a tab. /data and /media/store share 0:60 but differ in their subvol option,
// so both stay, while /films repeats /media/store's and goes. Of the two /mnt/usb mounts, only the
// later exfat one is kept.
TEST(LinuxVolumes, OffersWhatAFileManagerWouldEachDeviceOnceInMountOrder) {
  EXPECT_THAT(RowsFor(kDesktop),
              ElementsAre(Row{"/", "", "ext4"}, Row{"/home", "", "ext4"},
                          Row{"/media/ann/My Disk", "", "vfat"}, Row{"/mnt/nas", "", "nfs4"},
                          Row{"/home/ann/remote", "", "fuse.sshfs"},
                          Row{"/mnt/back\\slash\ttab", "", "ntfs3"}, Row{"/data", "", "btrfs"},
                          Row{"/media/store", "", "btrfs"}, Row{"/mnt/usb", "", "exfat"}));
}

// The overlay root is kept though it has no block device, while the tmpfs and the second overlay
// below it are dropped.
TEST(LinuxVolumes, TheRootFileSystemIsAlwaysOfferedEvenWhenItIsNoDisk) {
  EXPECT_THAT(RowsFor("10 1 0:40 / / rw - overlay overlay rw,lowerdir=/a\n"
                      "11 10 0:41 / /tmp rw - tmpfs tmpfs rw\n"
                      "12 10 0:42 / /etc/ro rw - overlay overlay rw\n"),
              ElementsAre(Row{"/", "", "overlay"}));
}

// A line that cannot be read gives no row; the rows stay contiguous and keep their order.
TEST(LinuxVolumes, AMountThatCannotBeReadIsLeftOut) {
  const std::vector<Row> rows = RowsFor(
      "50 1 8:1 /\n"                                       // cut short
      "51 1 8:1 / /mnt/a rw shared:1 ext4 /dev/sda1 rw\n"  // no separator
      "52 1 x:1 / /mnt/b rw - ext4 /dev/sda9 rw\n"         // no device number
      "53 1 8:3 / /mnt/c rw - ext4 /dev/sda3 rw\n"
      "\n"
      "54 1 8:4 / /mnt/d rw master:7 shared:9 - ext4 /dev/sda4 rw\n");
  EXPECT_THAT(rows, ElementsAre(Row{"/mnt/c", "", "ext4"}, Row{"/mnt/d", "", "ext4"}));

  // With only good lines the vector holds exactly two volumes, so a skipped line leaves no empty
  // slot behind.
  const std::vector<MountedVolume> volumes = platform::MakeDriveRows(
      platform::ParseMountList(
          "53 1 8:3 / /mnt/c rw - ext4 /dev/sda3 rw\n54 1 8:4 / /mnt/d rw - ext4 /dev/sda4 rw\n"),
      {});
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[1].mountPoint, "/mnt/d");
}

TEST(LinuxVolumes, HoldsAsManyRowsAsThereAreVolumes) {
  std::string mountList = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  for (int i = 0; i < 40; ++i) {
    mountList += std::to_string(i + 2) + " 1 0:" + std::to_string(100 + i) + " / /net/share" +
                 std::to_string(i) + " rw - cifs //server/share" + std::to_string(i) + " rw\n";
  }
  const std::vector<Row> rows = RowsFor(mountList);
  // One root plus 40 shares with distinct device numbers 0:100 to 0:139 gives 41 rows; share i
  // sits at index i + 1.
  ASSERT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows[26].drive, "/net/share25");
  EXPECT_EQ(rows[40].drive, "/net/share39");
}

TEST(LinuxVolumes, LabelsAreDecodedAndMatchedByDeviceNumberOrPath) {
  // Only a complete \x escape with two hex digits, in either case, is decoded; a short or non-hex
  // escape stays as written.
  EXPECT_EQ(platform::DecodeLabelName("My\\x20Disk"), "My Disk");
  EXPECT_EQ(platform::DecodeLabelName("a\\x2fb\\x5Cc"), "a/b\\c");
  EXPECT_EQ(platform::DecodeLabelName("odd\\x2"), "odd\\x2");
  EXPECT_EQ(platform::DecodeLabelName("\\xzz"), "\\xzz");

  const std::vector<LabelLink> labels = {
      {"System", "/dev/dm-0", 253, 0},        // the root's /dev/mapper name is another path
      {"Photos\\x20Too", "/dev/sdb1", 0, 0},  // known by its path only
      {"Data", "/dev/sdc1", 0, 0},
      {"D\\x61ta", "/dev/sdc2", 0, 0},
  };
  // The root matches its link by 253:0 although its source path differs from /dev/dm-0, and the
  // others match by path. Both sdc partitions get "Data" because the second link's name decodes to
  // the same text. /dev/sdd1, with no link, gets an empty label.
  EXPECT_THAT(RowsFor("1 0 253:0 / / rw - ext4 /dev/mapper/vg-root rw\n"
                      "2 1 8:17 / /photos rw - vfat /dev/sdb1 rw\n"
                      "3 1 8:33 / /mnt/one rw - ext4 /dev/sdc1 rw\n"
                      "4 1 8:34 / /mnt/two rw - ext4 /dev/sdc2 rw\n"
                      "5 1 8:49 / /mnt/plain rw - ext4 /dev/sdd1 rw\n",
                      labels),
              ElementsAre(Row{"/", "System", "ext4"}, Row{"/photos", "Photos Too", "vfat"},
                          Row{"/mnt/one", "Data", "ext4"}, Row{"/mnt/two", "Data", "ext4"},
                          Row{"/mnt/plain", "", "ext4"}));
}

// The two system queries, pointed at files the test made.
TEST(LinuxVolumes, ListVolumesReadsTheMountListAndTheLabelFolder) {
  TempTree tree;
  // Made canonical so that the device paths written into the mount list have the same form as the
  // targets the relative links lead to.
  const std::string devices = std::filesystem::canonical(tree.Folder("dev")).string();
  tree.File("dev/sda1", "");
  tree.File("dev/sdb1", "");
  // The label folder is two levels below the devices, as /dev/disk/by-label is below /dev. The
  // mounts of those devices are fuseblk ones, offered whatever their source.
  tree.Symlink("../../sda1", "dev/disk/by-label/System");
  // The link keeps its \x20 escape on disk, and the row for /media/My Stick expects it decoded.
  tree.Symlink("../../sdb1", "dev/disk/by-label/My\\x20Stick");
  tree.Symlink(devices + "/sdc1", "dev/disk/by-label/Gone");  // its device is not there
  tree.File("mountinfo", "1 0 8:1 / / rw - ext4 " + devices +
                             "/sda1 rw\n"
                             "2 1 8:17 / /media/My\\040Stick rw - fuseblk " +
                             devices +
                             "/sdb1 rw\n"
                             "3 1 8:33 / /mnt/old rw - fuseblk " +
                             devices +
                             "/sdc1 rw\n"
                             "4 1 8:49 / /mnt/none rw - ext4 /dev/sdd1 rw\n");

  // "Gone" still labels /mnt/old although its link dangles, and /mnt/none, whose source lies
  // outside the tree, gets no label.
  EXPECT_THAT(
      RowsOf(platform::ListVolumes({tree.Path("mountinfo"), tree.Path("dev/disk/by-label")})),
      ElementsAre(Row{"/", "System", "ext4"}, Row{"/media/My Stick", "My Stick", "fuseblk"},
                  Row{"/mnt/old", "Gone", "fuseblk"}, Row{"/mnt/none", "", "ext4"}));

  // A label folder that does not exist still gives all four mounts, only without labels, while a
  // missing mount list gives none.
  const std::vector<MountedVolume> unlabelled =
      platform::ListVolumes({tree.Path("mountinfo"), tree.Path("no-labels")});
  ASSERT_EQ(unlabelled.size(), 4u);
  EXPECT_EQ(unlabelled[0].label, "");
  EXPECT_THAT(platform::ListVolumes({tree.Path("no-mount-list"), tree.Path("dev/disk/by-label")}),
              IsEmpty());
}

// A disk plugged in and taken out, as a file system mounted and unmounted in a mount namespace of
// the test's own: the watch tells each change once.
TEST(LinuxVolumes, TheMountWatchTellsOfAMountAndAnUnmountOnce) {
  TempTree tree;
  tree.Folder("stick");
  // The lambda's result comes back as status: 0 on success, 1 or 2 for the check that failed,
  // kCannotMount when mounting was refused.
  const int status = WithPrivateMounts([&] {
    platform::MountWatch watch;
    // A fresh watch must have a descriptor and must report no change before anything is mounted.
    if (watch.Descriptor() < 0 || watch.Changed()) return 1;
    if (::mount("/dev/null", tree.Path("stick").c_str(), "tmpfs", 0, nullptr) != 0) {
      return kCannotMount;
    }
    // The first call must report the mount and the second must not, so each change is told exactly
    // once.
    const bool mountTold = watch.Changed() && !watch.Changed();
    ::umount(tree.Path("stick").c_str());
    const bool unmountTold = watch.Changed() && !watch.Changed();
    return mountTold && unmountTold ? 0 : 2;
  });
  // A refused mount says nothing about the watch, so the test is skipped rather than failed.
  if (status == kCannotMount) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_EQ(status, 0);
  // Without a list to watch there is nothing to tell.
  platform::MountWatch none(tree.Path("no-mount-list"));
  EXPECT_EQ(none.Descriptor(), -1);
  EXPECT_FALSE(none.Changed());
}

}  // namespace
}  // namespace corvane::testing
