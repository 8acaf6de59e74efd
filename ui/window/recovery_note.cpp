/*
 * Runs the recovery of what a stopped clean-up left aside and, when it reports anything, shows its
 * lines in a non-modal information box that deletes itself when closed.
 */
#include "ui/window/recovery_note.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <string>

#include "engine/platform/aside_recovery.h"

namespace corvane {

void RecoverLeftAsideFiles(QWidget* window) {
  const platform::AsideRecovery recovery = platform::RecoverLeftAside();
  QStringList lines;
  // Either line may be empty. Only the non-empty ones are joined, with a blank line between them,
  // and no note appears when both are empty.
  for (const std::string& line :
       {platform::RecoveryLine(recovery), platform::LeftAloneLine(recovery)}) {
    if (!line.empty()) lines << QString::fromStdString(line);
  }
  if (!lines.isEmpty()) ShowRecoveryNote(window, lines.join(QStringLiteral("\n\n")));
}

QMessageBox* ShowRecoveryNote(QWidget* window, const QString& line) {
  auto* note = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                               line, QMessageBox::Ok, window);
  note->setAttribute(Qt::WA_DeleteOnClose);
  note->setWindowModality(Qt::NonModal);
  note->show();
  return note;
}

}  // namespace corvane
