#pragma once

#include <QString>

class QWidget;

namespace corvane {

// The application's error report for a failed operation: the error icon, the application's
// title as caption, and the error's text followed by a full stop. The program goes on.
void ShowErrorReport(QWidget* parent, const QString& text);

// A warning the user reads and closes: the warning icon, "Warning" as caption, and OK.
void ShowWarning(QWidget* parent, const QString& text);

// A system error's description as a sentence's tail: without trailing blanks and full stops.
QString SystemReason(const QString& description);

}  // namespace corvane
