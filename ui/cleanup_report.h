#pragma once

#include <QWidget>

#include "engine/cleanup.h"

namespace corvane {

// The one report at the end of a clean-up: what was done, and every copy that was not, with its
// reason.
void ShowCleanupReport(QWidget* parent, CleanupAction action, const CleanupResult& result);

}  // namespace corvane
