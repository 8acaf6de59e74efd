/*
 * Builds the file content dialog, a CharacterViewer spanning the client's width with a Close
 * button below it, and opens one file into the viewer. OpenFile must run before exec(): it names
 * the file in the caption, and on failure returns the error text and leaves the viewer empty so
 * that the caller reports the error instead of showing the dialog.
 */
#include "ui/content/file_content_window.h"

#include <QToolButton>
#include <system_error>

#include "engine/platform/read_only_file.h"
#include "ui/content/character_viewer.h"
#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"
#include "ui/widgets/pictures.h"
#include "ui/window/window_placement.h"

namespace corvane {
namespace {

constexpr QRect kViewerPlace(0, 0, 541, 474);
constexpr QRect kCloseButtonPlace(458, 476, 80, 25);

}  // namespace

FileContentWindow::FileContentWindow(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("FileContentWindow"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(tr("File Content"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(12);
  setFont(arial);
  setFixedSize(kClientSize);

  parts_.viewer = new CharacterViewer(this);
  parts_.viewer->setGeometry(kViewerPlace);

  auto* button = new QToolButton(this);
  parts_.closeButton = button;
  button->setText(tr("Close"));
  button->setIcon(PictureIcon(QStringLiteral("exit.svg"), QSize(16, 16)));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // Tab focus only: a click on the button leaves the keyboard focus on the viewer.
  button->setFocusPolicy(Qt::TabFocus);
  button->setGeometry(kCloseButtonPlace);
  // reject() ends the dialog, the same way Escape does.
  connect(button, &QToolButton::clicked, this, &FileContentWindow::reject);

  setTabOrder(parts_.viewer, button);
  parts_.viewer->setFocus();
  if (mainWindow != nullptr) PlaceOverOwner(*this, *mainWindow);
}

std::optional<QString> FileContentWindow::OpenFile(const std::string& path) {
  setWindowTitle(tr("File %1").arg(DisplayText(path)));
  std::error_code error;
  platform::ReadOnlyFile bytes = platform::ReadOnlyFile::Open(path, error);
  // A path that opens but is not a regular file gets its own reason. Every other error shows the
  // system's message, decoded from the local 8-bit encoding.
  if (error) {
    const QString reason = error == platform::NotRegularFile()
                               ? tr("Not a regular file")
                               : QString::fromLocal8Bit(error.message());
    return tr("Cannot open file \"%1\". %2").arg(DisplayText(path), SystemReason(reason));
  }
  parts_.viewer->SetContent(std::move(bytes));
  return std::nullopt;
}

}  // namespace corvane
