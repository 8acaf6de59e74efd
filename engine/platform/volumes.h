#pragma once

// The volumes mounted on this machine that a person would want to scan.

#include <string>
#include <vector>

namespace corvane::platform {

struct MountedVolume {
  std::string mountPoint;  // the folder at which it is mounted, such as "/" or "/media/usb"
  std::string label;       // empty when the volume has none
  std::string type;        // the file system's type, such as ext4, vfat or nfs4
};

// In the order in which they were mounted; none when the system will not say.
std::vector<MountedVolume> ListVolumes();

}  // namespace corvane::platform
