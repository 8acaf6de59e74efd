// The volume table: the lines of the drive list and the rows it is refilled with.

#include <string>
#include <vector>

#include "engine/platform/volumes.h"
#include "engine/scan/volume_table.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

TEST(VolumeTable, LinesShowTheLabelABlankAndTheMountPoint) {
  EXPECT_EQ(DriveLine({"/", "System", "ext4"}), "System (/)");
  EXPECT_EQ(DriveLine({"/media/usb", "", "vfat"}), " (/media/usb)");
  EXPECT_EQ(DriveLine({"/mnt/one", "Data", "ext4"}), "Data (/mnt/one)");
  EXPECT_EQ(DriveLine({"/mnt/two", "Data", "ext4"}), "Data (/mnt/two)");
#ifndef _WIN32  // Linux's root keeps its "/"; the drive roots of Windows are in their own test
  EXPECT_EQ(DriveScanRoot({"/", "System", "ext4"}), "/");
  EXPECT_EQ(DriveScanRoot({"/media/My Disk", "", "vfat"}), "/media/My Disk");
#endif
}

// Stale rows go, and what is left is what the platform lists, in its order.
TEST(VolumeTable, GetDrivesRefillsTheTableWithTheListedVolumes) {
  std::vector<Volume> drives(3, Volume{"stale", "stale", "stale"});
  const std::int32_t count = GetDrives(drives);
  const std::vector<platform::MountedVolume> listed = platform::ListVolumes();
  ASSERT_EQ(count, static_cast<std::int32_t>(listed.size()));
  ASSERT_EQ(drives.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(drives[i].mountPoint, listed[i].mountPoint);
    EXPECT_EQ(drives[i].label, listed[i].label);
    EXPECT_EQ(drives[i].type, listed[i].type);
  }
}

}  // namespace
}  // namespace corvane::testing
