#pragma once

#include "ui/removal_report.h"

class QString;
class QWidget;

namespace corvane {

// The Yes/No question before the chosen copies are deleted or moved to the trash; true on Yes.
bool ConfirmRemoval(QWidget* parent, RemovalAction action);

enum class DeleteAnswer { No, Delete, ShareBlocks };

// The question before the chosen copies are deleted, with a third way out on file systems that
// can: keep them, sharing their blocks with a copy that stays.
DeleteAnswer AskDeleteOrShare(QWidget* parent);

// The program's Yes/No question with `text`: "Confirm", Yes the default, Escape for No.
bool AskToConfirm(QWidget* parent, const QString& text);

}  // namespace corvane
