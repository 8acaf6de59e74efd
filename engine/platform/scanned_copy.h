#pragma once

#include <string>

#include "engine/platform/file_identity.h"

namespace corvane::platform {

struct ScannedCopy;

// For copies that only look like the one kept (pictures), whose bytes differ by nature: stands in
// for the comparison of their bytes. Called with the copy's node opened where it was set aside,
// read-only, the very file that is then acted on.
class LookAlikeCheck {
 public:
  virtual ~LookAlikeCheck() = default;
  virtual bool StillLooksLike(int descriptor, const ScannedCopy& copy,
                              const ScannedCopy& kept) const = 0;
};

// A copy as the scan met it: its folder, its name there and what it was.
struct ScannedCopy {
  std::string folder;
  std::string name;
  FileIdentity identity;
  // Grouped by a print from the print store, its bytes not compared in the scan: before it or
  // the copy it is kept for is acted on, the two are compared byte by byte.
  bool groupedByStoredPrint = false;
  // Set for a look-alike: where the bytes would be compared, this decides instead.
  const LookAlikeCheck* lookAlike = nullptr;
};

}  // namespace corvane::platform
