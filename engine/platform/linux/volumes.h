#pragma once

// How Linux tells which volumes to offer, open to tests.

#include <string>
#include <vector>

#include "engine/platform/linux/label_links.h"
#include "engine/platform/linux/mount_list.h"
#include "engine/platform/volumes.h"

namespace corvane::platform {

// Where the system keeps its mount list and its label links; tests hand in their own.
struct VolumeSources {
  std::string mountList = "/proc/self/mountinfo";
  std::string labelFolder = "/dev/disk/by-label";
};

std::vector<MountedVolume> ListVolumes(const VolumeSources& sources);

// The mounts a person would want to scan: the root file system always; disk partitions,
// removable media, network and FUSE mounts; never a pseudo file system or a read-only image;
// each part of a device once, at its first mount point.
std::vector<MountedVolume> MakeDriveRows(const std::vector<MountEntry>& mounts,
                                         const std::vector<LabelLink>& labels);

}  // namespace corvane::platform
