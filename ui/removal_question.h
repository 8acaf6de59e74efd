#pragma once

#include "ui/removal_report.h"

class QWidget;

namespace corvane {

// The Yes/No question before the chosen copies are deleted or moved to the trash; true on Yes.
bool ConfirmRemoval(QWidget* parent, RemovalAction action);

}  // namespace corvane
