#pragma once

// The sets of folders that are copies as text for other programs, in the formats of the groups.

#include <vector>

#include "engine/export/group_export.h"
#include "engine/folders/folder_copies.h"

namespace corvane {

// fdupes: each folder's path on a line, an empty line after each set. null: each path followed
// by a NUL, a second NUL after each set. json: {"sets":[{"files":N,"bytes":N,"sameNames":B,
// "folders":[{"path":P,"files":N,"bytes":N,"modified":TIME,"holdsLeftOut":B},...]},...]}.
// csv: the header "set,path,files,bytes,modified,same_names,holds_left_out,encoding", then a
// row per folder.
void WriteFolderSets(const std::vector<FolderCopySet>& sets, GroupFormat format,
                     const GroupTextSink& write);

}  // namespace corvane
