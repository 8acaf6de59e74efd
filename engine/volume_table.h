#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/volumes.h"

namespace corvane {

// One volume that the user can choose to scan.
struct Volume {
  std::string mountPoint; // the mount point, such as "/" or "/media/usb"
  std::string label;       // the label; empty when the volume has none
  std::string type;        // the mount's type, such as ext4, vfat or nfs4
};

// Where the system keeps its mount list and its label links; tests hand in their own.
struct VolumeSources {
  std::string mountList = "/proc/self/mountinfo";
  std::string labelFolder = "/dev/disk/by-label";
};

// Refills the table from row 0 with the volumes a file manager would offer, in mount order, and
// returns the number of rows. With no readable mount list the table is left empty.
std::int32_t GetDrives(std::vector<Volume>& Drives, const VolumeSources& sources = {});

// The drive list's line for a row: the label, a blank, and the mount point in parentheses.
std::string DriveLine(const Volume& row);
// The folder at which a scan of the row begins.
std::string DriveScanRoot(const Volume& row);

// ---- The logic behind GetDrives, open to tests ----

// One line of the mount list.
struct MountEntry {
  std::uint32_t major = 0;  // the device of the file system
  std::uint32_t minor = 0;
  std::string root;        // the folder of that file system that the mount shows ("/": all of it)
  std::string mountPoint;
  std::string type;
  std::string source;
};

// The mounts of a mount list, in its order, with their escapes (\040 for a blank) decoded. A line
// that cannot be read is left out.
std::vector<MountEntry> ParseMountList(std::string_view text);

// A label link's name with the escapes of the label folder (\x20 for a blank) decoded.
std::string DecodeLabelName(std::string_view name);

// The rows for the mounts a person would want to scan: the root file system always; disk
// partitions, removable media, network and FUSE mounts; never a pseudo file system or a
// read-only image; each part of a device once, at its first mount point.
std::vector<Volume> MakeDriveRows(const std::vector<MountEntry>& mounts,
                                     const std::vector<platform::LabelLink>& labels);

}  // namespace corvane
