#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The folder lines of the drive list, kept between runs of the program in the user's settings
// (the XDG configuration folder). Paths are kept as bytes.

// The folders kept by the last run, in their order; nothing when none was ever kept.
std::optional<std::vector<std::string>> RecallFolders();
void KeepFolders(const std::vector<std::string>& folders);

// The folders whose copies a clean-up never touches; none when none was ever kept.
std::vector<std::string> RecallProtectedFolders();
void KeepProtectedFolders(const std::vector<std::string>& folders);
// The option boxes that are kept between runs of the program, by name; as `unset` when never kept.
bool RecallOption(std::string_view name, bool unset);
void KeepOption(std::string_view name, bool checked);
// The rule that makes files copies, kept beside the folders. Only the "Any file name:" box
// changes anyName; includeEmpty is a setting of its own, read as it stands in the settings file.
struct RememberedRule {
  bool anyName = false;
  bool includeEmpty = false;
};
RememberedRule RecallRule();
void RememberRule(const RememberedRule& rule);

}  // namespace corvane
