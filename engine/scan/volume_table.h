#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// One volume that the user can choose to scan.
struct Volume {
  std::string mountPoint;  // the mount point, such as "/" or "/media/usb"
  std::string label;       // the label; empty when the volume has none
  std::string type;        // the mount's type, such as ext4, vfat or nfs4
};

// Refills the table from row 0 with the volumes a file manager would offer, in mount order, and
// returns the number of rows. When the system will not list its volumes the table is left empty.
std::int32_t GetDrives(std::vector<Volume>& drives);

// The drive list's line for a row: the label, a blank, and the mount point in parentheses.
std::string DriveLine(const Volume& row);
// The folder at which a scan of the row begins.
std::string DriveScanRoot(const Volume& row);

}  // namespace corvane
