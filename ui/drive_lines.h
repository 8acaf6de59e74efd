#pragma once

#include <string>
#include <vector>

namespace corvane {

// One line of the drive list: the text it shows and the folder a scan of it starts at.
struct DriveLine {
  std::string text;
  std::string scanRoot;
};

// The machine's volumes as drive-list lines, in the order the system lists them.
std::vector<DriveLine> SystemDriveLines();

}  // namespace corvane
