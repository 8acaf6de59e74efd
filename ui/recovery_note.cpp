/*
 * Runs the platform's recovery of files left aside and, when its report line is not empty, shows
 * that line in a non-modal information note.
 */
#include "ui/recovery_note.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <string>

#include "engine/platform/aside_recovery.h"

namespace corvane {

void RecoverLeftAsideFiles(QWidget* window) {
  const std::string line = platform::RecoveryLine(platform::RecoverLeftAside());
  if (!line.empty()) ShowRecoveryNote(window, QString::fromStdString(line));
}

QMessageBox* ShowRecoveryNote(QWidget* window, const QString& line) {
  auto* note = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                               line, QMessageBox::Ok, window);
  // Deletes itself on close, so the caller need not free it.
  note->setAttribute(Qt::WA_DeleteOnClose);
  note->setWindowModality(Qt::NonModal);
  note->show();
  return note;
}

}  // namespace corvane
