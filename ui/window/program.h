#pragma once

class QApplication;

namespace corvane {

// What the program's start sets on the application object before the main window is made:
// its title, the desktop entry it belongs to and its icon.
void PrepareApplication(QApplication& application);

}  // namespace corvane
