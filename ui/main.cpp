// Corvane: finds duplicate files and lets the user delete the surplus copies.
//
//   corvane [FOLDER...]   the folders are added to the drive list and selected

#include <QApplication>
#include <string>
#include <vector>

#include "ui/window/main_window.h"
#include "ui/window/program.h"
#include "ui/window/recovery_note.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  corvane::PrepareApplication(application);
  // Taken from argv, which the application has rid of its own options: the paths keep their
  // bytes, whatever their encoding.
  const std::vector<std::string> folders(argv + 1, argv + argc);

  corvane::MainWindow window;
  window.show();
  corvane::RecoverLeftAsideFiles(&window);
  if (!folders.empty()) window.AddFolders(folders);
  return QApplication::exec();
}
