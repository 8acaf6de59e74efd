#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QToolButton;

namespace corvane {

class CharacterViewer;

// The file content window: one file's bytes as characters, read-only, shown modally over the
// main window and closed with its button or its caption's close box.
class FileContentWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr QSize kClientSize{541, 505};

  // The window's widgets, for tests and timing tools to reach.
  struct Parts {
    CharacterViewer* viewer = nullptr;
    QToolButton* closeButton = nullptr;
  };

  // Placed over `mainWindow`, which it also belongs to.
  explicit FileContentWindow(QWidget* mainWindow);

  const Parts& parts() const { return parts_; }

  // Names the file in the caption and opens it in the viewer. When it cannot be opened, the
  // viewer stays empty and the error's text comes back, for the application's error report.
  std::optional<QString> OpenFile(const std::string& path);

 private:
  Parts parts_;
};

}  // namespace corvane
