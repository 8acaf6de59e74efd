/*
 * Lists a single drive line, the root folder, shown as " (/)".
 */
#include "ui/drive_lines.h"

namespace corvane {

std::vector<DriveLine> SystemDriveLines() {
  return {DriveLine{" (/)", "/"}};
}

}  // namespace corvane
