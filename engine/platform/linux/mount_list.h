#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// One line of the mount list.
struct MountEntry {
  std::uint32_t major = 0;  // the device of the file system
  std::uint32_t minor = 0;
  std::string root;  // the folder of that file system that the mount shows ("/": all of it)
  std::string mountPoint;
  std::string type;
  std::string source;
};

// The text of a mount list in the form of /proc/self/mountinfo; nothing when it cannot be read.
std::optional<std::string> ReadMountList(const std::string& path);

// The mounts of a mount list, in its order, with their escapes (\040 for a blank) decoded. A line
// that cannot be read is left out.
std::vector<MountEntry> ParseMountList(std::string_view text);

}  // namespace corvane::platform
