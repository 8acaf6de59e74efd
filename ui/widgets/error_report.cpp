/*
 * Shows modal critical and warning message boxes over a parent, and trims a system error's text so
 * it can end a sentence.
 */
#include "ui/widgets/error_report.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace corvane {

void ShowErrorReport(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  text + QLatin1Char('.'), QMessageBox::Ok, parent);
  box.exec();
}

void ShowWarning(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Warning"), text,
                  QMessageBox::Ok, parent);
  box.exec();
}

QString SystemReason(const QString& description) {
  qsizetype end = description.size();
  // Only the end is stripped: "Access is denied. " becomes "Access is denied", and a text of
  // blanks and full stops alone becomes empty.
  while (end > 0 && (description[end - 1].isSpace() || description[end - 1] == QLatin1Char('.'))) {
    --end;
  }
  return description.left(end);
}

}  // namespace corvane
