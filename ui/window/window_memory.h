#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace corvane {

// What the main window keeps between runs of the program, in the user's settings: its place and
// size, and the drive list's selected lines.
struct WindowMemory {
  QByteArray geometry;                // as QWidget::saveGeometry gives it; empty: none kept
  std::vector<std::string> selected;  // the selected lines' volumes and folders, as bytes
};

WindowMemory RecallWindow();
void KeepWindow(const WindowMemory& memory);

}  // namespace corvane
