/*
 * Copies the platform's mounted volumes into the table and formats each one as a list line or a
 * scan root.
 */
#include "engine/scan/volume_table.h"

#include <utility>

#include "engine/platform/path.h"
#include "engine/platform/volumes.h"

namespace corvane {

std::int32_t GetDrives(std::vector<Volume>& drives) {
  drives.clear();
  for (platform::MountedVolume& volume : platform::ListVolumes()) {
    // The strings are moved out of the platform's list, a temporary of this loop.
    drives.push_back(
        {std::move(volume.mountPoint), std::move(volume.label), std::move(volume.type)});
  }
  return static_cast<std::int32_t>(drives.size());
}

// For label "Data" mounted at "/media/usb": "Data (/media/usb)".
std::string DriveLine(const Volume& row) { return row.label + " (" + row.mountPoint + ")"; }

std::string DriveScanRoot(const Volume& row) { return ScanRootOf(row.mountPoint); }

}  // namespace corvane
