/*
 * Opens a modal desktop folder picker limited to folders. It records the folder last visited and
 * returns the choice as local bytes.
 */
#include "ui/window/folder_chooser.h"

#include <QFile>
#include <QFileDialog>

namespace corvane {

std::string ChooseFolder(QWidget* parent, QString& startFolder) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(startFolder);
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // startFolder is updated even when the user cancels.
  startFolder = dialog.directory().absolutePath();
  return chosen ? QFile::encodeName(dialog.selectedFiles().front()).toStdString() : std::string();
}

}  // namespace corvane
