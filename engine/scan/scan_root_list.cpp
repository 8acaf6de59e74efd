/*
 * Keeps the drive list's lines: volume lines fixed at construction, and folder lines the user adds
 * and removes. Paths are compared in their ScanRootOf form, so one folder is never listed twice,
 * nor a volume's mount point listed again as a folder.
 */
#include "engine/scan/scan_root_list.h"

#include <algorithm>

#include "engine/platform/path.h"

namespace corvane {

ScanRootList::ScanRootList(const std::vector<Volume>& volumes) {
  for (const Volume& volume : volumes) {
    roots_.push_back({ScanRoot::Kind::Volume, volume.mountPoint, DriveLine(volume)});
  }
}

ScanRootList::Added ScanRootList::AddFolder(const std::string& path) {
  const std::string folder = ScanRootOf(path);
  // A repeated add returns the existing line, volume or folder, with isNew false, and changes
  // nothing.
  if (const std::optional<std::size_t> line = Find(folder)) return {*line, false};
  roots_.push_back({ScanRoot::Kind::Folder, folder, FolderLine(folder)});
  return {roots_.size() - 1, true};
}

bool ScanRootList::Remove(std::size_t line) {
  // Out-of-range and volume lines are refused; erasing shifts every later line up by one, so line
  // numbers held elsewhere go stale.
  if (line >= roots_.size() || !roots_[line].IsRemovable()) return false;
  roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(line));
  return true;
}

std::vector<std::string> ScanRootList::Folders() const {
  std::vector<std::string> folders;
  for (const ScanRoot& root : roots_) {
    if (root.kind == ScanRoot::Kind::Folder) folders.push_back(root.path);
  }
  return folders;
}

std::string ScanRootList::ScanRootAt(std::size_t line) const { return ScanRootOf(At(line).path); }

// A volume's mount point counts as listed too: "/" added as a folder selects the volume "/".
std::optional<std::size_t> ScanRootList::Find(const std::string& path) const {
  const auto found = std::find_if(roots_.begin(), roots_.end(), [&](const ScanRoot& root) {
    // AddFolder has already normalised path, and each stored path is normalised here the same way.
    return ScanRootOf(root.path) == path;
  });
  if (found == roots_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - roots_.begin());
}

std::string FolderLine(const std::string& path) {
  const std::string folder = ScanRootOf(path);
  const std::size_t slash = folder.find_last_of(kPathSeparator);
  // For "/data/photos" the line is "photos (/data/photos)"; a path with no separator is its own
  // name.
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return name + " (" + folder + ")";
}

}  // namespace corvane
