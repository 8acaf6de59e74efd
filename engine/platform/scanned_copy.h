#pragma once

#include <string>

#include "engine/platform/file_identity.h"

namespace corvane::platform {

// A copy as the scan met it: its folder, its name there and what it was.
struct ScannedCopy {
  std::string folder;
  std::string name;
  FileIdentity identity;
  // Grouped by a print from the print store, its bytes not compared in the scan: before it or
  // the copy it is kept for is acted on, the two are compared byte by byte.
  bool groupedByStoredPrint = false;
};

}  // namespace corvane::platform
