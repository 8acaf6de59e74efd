#pragma once

// Whole folders that are copies of one another: folders whose accepted files, at any depth, are
// the same contents, shown once, at their highest level.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/index/duplicate_index.h"
#include "engine/platform/file_identity.h"
#include "engine/store/scanned_folders.h"

namespace corvane {

// One folder of a set, as a list shows it.
struct CopyFolder {
  std::string path;
  std::uint32_t files = 0;  // the files the scan accepted below it, at any depth
  std::int64_t bytes = 0;
  FileTime modified;  // the folder's own; zero when it could not be asked
  // It holds, at some depth, what the scan left out (a filtered or dot file, an empty file, a
  // link, a folder not walked): a clean-up never removes those, so the folder stays then.
  bool holdsLeftOut = false;

  friend bool operator==(const CopyFolder&, const CopyFolder&) = default;
};

// Folders that hold the same contents, the one that looks like the original first (the fewest
// backup-like folders such as Backup or Old on its path), then as met; none lies inside another.
struct FolderCopySet {
  std::vector<CopyFolder> folders;
  // How lists name the set: the first folder's path below the folder scanned, such as
  // "Pictures/2019/05"; a folder scanned by its own name.
  std::string name{};
  // The same names in the same layout below each folder, not just the same contents.
  bool sameNames = false;

  std::uint32_t Files() const { return folders.empty() ? 0 : folders.front().files; }
  std::int64_t Bytes() const { return folders.empty() ? 0 : folders.front().bytes; }
  // What keeping one folder and cleaning up the others would free.
  std::int64_t BytesToFree() const {
    return folders.size() < 2 ? 0 : Bytes() * static_cast<std::int64_t>(folders.size() - 1);
  }
};

// The sets of folders that are copies of one another, by the groups as they stand now and what
// the run that made them learnt of its folders (`scanned` must be of that run, its strings still
// held by `groups`). A file in no group is a content of its own, so a folder holding one is no
// copy. A pair of folders whose parents are copies of each other shows through its parents, unless
// a folder elsewhere holds the same: then the set names every folder equal to them. A folder is
// never a copy of a folder inside itself. Each set's contents are compared exactly, not by their
// hashes alone. In walk order of the first folder met of each set.
std::vector<FolderCopySet> FindFolderCopies(const DuplicateIndex& groups,
                                            const ScannedFolders& scanned);

}  // namespace corvane
