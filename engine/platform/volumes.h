#pragma once

// The two questions the volume table asks the system: which file systems are mounted, and which
// volumes carry a label. Both take the path to ask so that tests can hand in their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// The text of a mount list in the form of /proc/self/mountinfo; nothing when it cannot be read.
std::optional<std::string> ReadMountList(const std::string& path);

// One entry of a label folder such as /dev/disk/by-label: a link named after a volume's label
// that leads to the volume's device.
struct LabelLink {
  std::string name;        // as listed, with the system's escapes (\x20 for a blank) still in
  std::string target;      // the device path the link leads to, resolved from the label folder
  std::uint32_t major = 0;  // the device number when the target is a block device, else 0:0
  std::uint32_t minor = 0;
};

// The links of a label folder; none when the folder is missing or cannot be listed.
std::vector<LabelLink> ReadLabelLinks(const std::string& folder);

}  // namespace corvane::platform
