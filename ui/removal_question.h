#pragma once

#include "ui/removal_report.h"

class QString;
class QWidget;

namespace corvane {

// The Yes/No question before the chosen copies are deleted or moved to the trash; true on Yes.
bool ConfirmRemoval(QWidget* parent, RemovalAction action);

// The program's Yes/No question with `text`: "Confirm", Yes the default, Escape for No.
bool AskToConfirm(QWidget* parent, const QString& text);

}  // namespace corvane
