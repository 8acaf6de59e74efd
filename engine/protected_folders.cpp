/*
 * Keeps each non-empty folder as ScanRootOf gives it, and tells whether a folder lies at or below
 * any kept one.
 */
#include "engine/protected_folders.h"

#include <algorithm>

#include "engine/path.h"

namespace corvane {

ProtectedFolders::ProtectedFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!folder.empty()) tops_.push_back(ScanRootOf(folder));
  }
}

bool ProtectedFolders::Hold(std::string_view folder) const {
  // With no folder kept, no folder is held.
  return std::any_of(tops_.begin(), tops_.end(),
                     [folder](const std::string& top) { return IsAtOrBelow(folder, top); });
}

}  // namespace corvane
