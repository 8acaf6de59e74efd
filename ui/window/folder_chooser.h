#pragma once

#include <QString>
#include <string>

class QWidget;

namespace corvane {

// The desktop's folder chooser, opened in `startFolder`, which is then set to the folder the user
// was in last, so that the next choice starts there. The chosen folder as bytes; empty when the
// user cancels.
std::string ChooseFolder(QWidget* parent, QString& startFolder);

}  // namespace corvane
