#pragma once

#include "engine/cleanup/cleanup.h"
#include "ui/cleanup/removal_report.h"

class QString;
class QWidget;

namespace corvane {

// The Yes/No question before the chosen copies are deleted or moved to the trash; true on Yes.
bool ConfirmRemoval(QWidget* parent, RemovalAction action);

enum class DeleteAnswer { No, Delete, ShareBlocks };

// The question before the chosen copies are deleted, with a third way out on file systems that
// can: keep them, sharing their blocks with a copy that stays.
DeleteAnswer AskDeleteOrShare(QWidget* parent);
// The same with the question's text and the hint of "Share Blocks" given.
DeleteAnswer AskDeleteOrShare(QWidget* parent, const QString& text, const QString& shareHint);

// The question before the selected folders are cleaned up against the folder `kept` (as shown),
// and the hint of its "Share Blocks" when the action deletes.
QString SelectedFoldersQuestion(CleanupAction action, const QString& kept);
QString SelectedFoldersShareHint(const QString& kept);
// The question before a clean-up of folder sets, whose summary counts folders and sets.
QString FolderCleanupQuestion(const CleanupSummary& summary, CleanupAction action);

// The program's Yes/No question with `text`: "Confirm", Yes the default, Escape for No.
bool AskToConfirm(QWidget* parent, const QString& text);

}  // namespace corvane
