#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "engine/export/group_export.h"
#include "engine/folders/folder_copies.h"
#include "engine/index/duplicate_index.h"

class QWidget;

namespace corvane {

// Where "Save List..." writes the groups, and in which format.
struct ListFile {
  QString path;
  GroupFormat format = GroupFormat::Csv;
};

// The desktop's save dialog, offering CSV and JSON, opened in `startFolder`, which is then set to
// the folder the user was in last; nothing when the user cancels.
std::optional<ListFile> ChooseListFile(QWidget* parent, QString& startFolder);

// Writes every group to the file as corvane-scan writes them, through a temporary file beside it
// that takes the file's place only once it is whole. On failure, the system's reason.
std::optional<QString> SaveGroups(const DuplicateIndex& groups, const ListFile& file);
// Writes the sets of folders that are copies the same way, as corvane-scan --folders does.
std::optional<QString> SaveFolderSets(const std::vector<FolderCopySet>& sets, const ListFile& file);

}  // namespace corvane
