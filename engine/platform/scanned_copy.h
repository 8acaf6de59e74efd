#pragma once

#include <string>

#include "engine/file_identity.h"

namespace corvane::platform {

// A copy as the scan met it: its folder, its name there and what it was.
struct ScannedCopy {
  std::string folder;
  std::string name;
  FileIdentity identity;
};

}  // namespace corvane::platform
