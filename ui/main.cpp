// Corvane: finds duplicate files and lets the user delete the surplus copies.

#include <QApplication>

#include "ui/main_window.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  corvane::PrepareApplication(application);

  corvane::MainWindow window;
  window.show();
  return QApplication::exec();
}
