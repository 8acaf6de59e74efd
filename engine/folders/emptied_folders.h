#pragma once

// The folders a folder clean-up takes away: only those it emptied. A folder goes when copies in
// it, at any depth, went in this clean-up and nothing else is left in it once its own emptied
// subfolders went. A folder that was empty before, one the scan never walked into (a dot folder,
// a filtered one) and one in a protected folder hold no copy that went, so they stay, and so do
// the folders above them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/cleanup/cleanup_plan.h"
#include "engine/cleanup/copy_left.h"
#include "engine/cleanup/protected_folders.h"
#include "engine/index/duplicate_index.h"
#include "engine/platform/file_identity.h"

namespace corvane {

class EmptiedFolders {
 public:
  // Learnt before the plan is carried out: the folders from each copy that goes up to the
  // highest of `tops` above it (the folders of the sets that go), each by what it is now, so
  // that a folder put in its place later is told apart. A copy below none of `tops` adds none.
  EmptiedFolders(const DuplicateIndex& groups, const CleanupPlan& plan,
                 const std::vector<std::string>& tops);

  // After the plan was carried out: takes away, the deepest first and with rmdir alone, the
  // folders that lost a copy and those above them up to their top, except those `left` still
  // names a copy in and those protected. Returns how many went.
  std::size_t Remove(const std::vector<CopyLeft>& left, const ProtectedFolders& protectedFolders);

  // Why `top` is still there, after Remove; nothing when it went or is gone.
  std::optional<std::error_code> WhyLeft(const std::string& top) const;

 private:
  struct Folder {
    std::optional<FileIdentity> identity;  // none when it could not be asked
    std::size_t copies = 0;                // copies planned to go from it, not below
    std::size_t highestTop = 0;            // the length of the highest top above it, or its own
    bool removed = false;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using FolderMap = std::unordered_map<std::string, Folder, TextHash, std::equal_to<>>;

  std::optional<std::size_t> HighestTop(std::string_view folder) const;
  void Learn(std::string_view folder, std::size_t highestTop, std::size_t copies);
  std::vector<std::string_view> Emptied(const std::vector<CopyLeft>& left) const;

  std::unordered_set<std::string, TextHash, std::equal_to<>> tops_;
  FolderMap folders_;
  std::unordered_map<std::string, std::error_code, TextHash, std::equal_to<>> failed_;
};

}  // namespace corvane
