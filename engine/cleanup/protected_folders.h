#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// Folders whose copies a clean-up never acts on, whatever its rule; a copy in one may still be
// the copy that stays. A folder is known by what it is, not by how it is written: a copy is held
// when a folder on its path is the same folder as a protected one (the same device and inode, as
// through a bind mount or in other letter case where the file system ignores case), or resolves
// to the same real path (as through a symbolic link, "..", a doubled separator or a relative
// path). What the system tells about a folder is asked once and remembered, so one object serves
// a plan of any size, on one thread at a time.
class ProtectedFolders {
 public:
  ProtectedFolders() = default;
  // Paths as the user gave them; empty ones are left out.
  explicit ProtectedFolders(const std::vector<std::string>& folders);

  // Whether a copy in `folder`, as the scan met it, lies in one of the folders or below it.
  bool Hold(std::string_view folder) const;
  bool IsEmpty() const { return folders_.empty(); }

 private:
  struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
  };
  struct Protected {
    std::string written;  // as given, in the scan's form
    std::string real;     // empty when it could not be resolved
    std::optional<FolderId> id;
  };
  // What is known of one folder on a copy's path.
  struct Facts {
    std::string real;  // its real path; empty when unknown
    bool held = false;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  // The facts of `folder` and of every folder above it, learnt from the top down. A path that is
  // already real (`isReal`) is not resolved again.
  const Facts& FactsOf(std::string_view folder, bool isReal) const;
  Facts Learn(std::string_view folder, bool isReal) const;
  // The facts of a folder whose real path is `real`, as the system tells them.
  Facts Settle(std::string real, bool heldAsWritten) const;
  bool HeldAsWritten(std::string_view folder) const;
  bool IsProtected(std::string_view real, const std::optional<FolderId>& id) const;
  static std::optional<FolderId> IdOf(const std::string& path);

  std::vector<Protected> folders_;
  mutable std::unordered_map<std::string, Facts, TextHash, std::equal_to<>> known_;
};

}  // namespace corvane
