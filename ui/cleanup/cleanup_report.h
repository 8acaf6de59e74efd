#pragma once

#include <QWidget>

#include "engine/cleanup/cleanup.h"
#include "engine/folders/folder_cleanup.h"

namespace corvane {

// The one report at the end of a clean-up: what was done, and every copy that was not, with its
// reason.
void ShowCleanupReport(QWidget* parent, CleanupAction action, const CleanupResult& result);
// The same for folders cleaned up, with how many folders went and every folder that stayed, with
// its reason.
void ShowFolderCleanupReport(QWidget* parent, CleanupAction action,
                             const FolderCleanupResult& result);

}  // namespace corvane
