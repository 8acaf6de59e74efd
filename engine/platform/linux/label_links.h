#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// One entry of a label folder such as /dev/disk/by-label: a link named after a volume's label
// that leads to the volume's device.
struct LabelLink {
  std::string name;         // as listed, with the system's escapes (\x20 for a blank) still in
  std::string target;       // the device path the link leads to, resolved from the label folder
  std::uint32_t major = 0;  // the device number when the target is a block device, else 0:0
  std::uint32_t minor = 0;
};

// The links of a label folder; none when the folder is missing or cannot be listed.
std::vector<LabelLink> ReadLabelLinks(const std::string& folder);

// A label link's name with the escapes of the label folder (\x20 for a blank) decoded.
std::string DecodeLabelName(std::string_view name);

}  // namespace corvane::platform
