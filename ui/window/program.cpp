/*
 * Sets the application's name, desktop file name and default window icon, which all of its windows
 * then share.
 */
#include "ui/window/program.h"

#include <QApplication>

#include "ui/widgets/pictures.h"

namespace corvane {

void PrepareApplication(QApplication&) {
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  QApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace corvane
