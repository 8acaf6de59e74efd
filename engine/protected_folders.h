#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Folders whose copies a clean-up never acts on, whatever its rule; a copy in one may still be
// the copy that stays.
class ProtectedFolders {
 public:
  ProtectedFolders() = default;
  // Paths as the scan meets them; empty ones are left out.
  explicit ProtectedFolders(const std::vector<std::string>& folders);

  // Whether a copy in `folder` lies in one of the folders or below it.
  bool Hold(std::string_view folder) const;
  bool IsEmpty() const { return tops_.empty(); }

 private:
  std::vector<std::string> tops_;
};

}  // namespace corvane
