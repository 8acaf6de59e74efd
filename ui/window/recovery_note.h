#pragma once

// At the window's start: what a clean-up that stopped part way left under names not their own is
// put back, and a note beside the window says so, without holding the window up.

class QMessageBox;
class QString;
class QWidget;

namespace corvane {

// Puts back what a stopped clean-up left aside; shows the note when anything was done.
void RecoverLeftAsideFiles(QWidget* window);

// The note itself: one line, not modal, gone when closed.
QMessageBox* ShowRecoveryNote(QWidget* window, const QString& line);

}  // namespace corvane
