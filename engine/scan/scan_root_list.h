#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan/volume_table.h"

namespace corvane {

// One line of the drive list: a volume, or a folder the user added.
struct ScanRoot {
  enum class Kind { Volume, Folder };

  Kind kind = Kind::Volume;
  std::string path;  // the mount point or the folder, as bytes
  std::string line;  // what the list shows, as bytes

  bool IsRemovable() const { return kind == Kind::Folder; }
};

// The drive list's lines: the volumes in mount order, then the folders in the order they were
// added. Only folders come and go.
class ScanRootList {
 public:
  explicit ScanRootList(const std::vector<Volume>& volumes = {});

  std::size_t Size() const { return roots_.size(); }
  const ScanRoot& At(std::size_t line) const { return roots_.at(line); }

  struct Added {
    std::size_t line = 0;
    bool isNew = false;  // false: the path was listed already, at `line`
  };
  // Adds a folder line at the end, unless a line with the same path is listed already.
  Added AddFolder(const std::string& path);
  // Removes a folder line; a volume line stays.
  bool Remove(std::size_t line);

  // The folder lines' paths, in list order.
  std::vector<std::string> Folders() const;
  // The folder at which the walk of a line begins.
  std::string ScanRootAt(std::size_t line) const;

 private:
  std::optional<std::size_t> Find(const std::string& path) const;

  std::vector<ScanRoot> roots_;
};

// A folder's line: its own name, a blank, and the full path in parentheses.
std::string FolderLine(const std::string& path);

}  // namespace corvane
