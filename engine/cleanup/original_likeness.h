#pragma once

// Which of two copies a person would call the original, when a keep rule's own measure cannot
// tell them apart: the name without the mark a copy gets ("IMG_0375 (1).jpg", "report - Copy.odt",
// "notes.txt~"), then the path outside folders where copies pile up (Backup, Downloads, ...).

#include <compare>
#include <cstddef>
#include <string_view>

namespace corvane {

// Whether a file or folder name carries a mark that file managers, browsers, editors and desktop
// tools add to the name of a copy they make, letter case aside.
bool HasCopyMark(std::string_view name);

// How many folder names of `path` are those of folders copies pile up in (Backup, Old, Trash,
// Downloads, ...), letter case aside; each name counts as a whole.
std::size_t BackupFolderCount(std::string_view path);

// How original a copy looks: less is likelier the original.
struct OriginalLikeness {
  bool copyMark = false;
  std::size_t backupFolders = 0;

  friend auto operator<=>(const OriginalLikeness&, const OriginalLikeness&) = default;
};

// Of a copy named `name` whose path is `path` (its folder for a file, the folder itself for a
// folder).
OriginalLikeness LikenessOf(std::string_view name, std::string_view path);

}  // namespace corvane
