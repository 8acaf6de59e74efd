// Corvane: finds duplicate files and lets the user delete the surplus copies.

#include <QApplication>

#include "ui/Unit1.h"
#include "ui/pictures.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setDesktopFileName(QStringLiteral("corvane"));
  QApplication::setWindowIcon(corvane::ApplicationIcon());

  corvane::TForm1 window;
  corvane::Form1 = &window;
  window.show();
  const int status = QApplication::exec();
  corvane::Form1 = nullptr;
  return status;
}
