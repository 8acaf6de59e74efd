/*
 * Builds the file content dialog with a CharacterViewer and a Close button, places it over the
 * main window, and loads one file through FormInit, which must run before the dialog is shown. A
 * failed open returns the error text with the system's message and leaves the viewer without
 * content. The Close button, like Escape, ends the dialog through reject().
 */
#include "ui/file_content_window.h"

#include <QToolButton>
#include <system_error>

#include "ui/character_viewer.h"
#include "ui/display_text.h"
#include "ui/error_report.h"
#include "engine/platform/file_bytes.h"
#include "ui/pictures.h"
#include "ui/window_placement.h"

namespace corvane {
namespace {

constexpr QRect kViewerPlace(0, 0, 541, 474);
constexpr QRect kCloseButtonPlace(458, 476, 80, 25);

}  // namespace

FileContentWindow::FileContentWindow(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("filecontentfrm"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("File Content"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(12);
  setFont(arial);
  setFixedSize(kClientSize);

  hex = new CharacterViewer(this);
  hex->setGeometry(kViewerPlace);

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText(QStringLiteral("Close"));
  SpeedButton1->setIcon(PictureIcon(QStringLiteral("exit.svg"), QSize(16, 16)));
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  // A click on the button leaves the keyboard focus on the viewer.
  SpeedButton1->setFocusPolicy(Qt::TabFocus);
  SpeedButton1->setGeometry(kCloseButtonPlace);
  connect(SpeedButton1, &QToolButton::clicked, this, &FileContentWindow::SpeedButton1Click);

  setTabOrder(hex, SpeedButton1);
  hex->setFocus();
  // Without an owner, nothing places the dialog here.
  if (mainWindow != nullptr) FormCreate(*mainWindow);
}

void FileContentWindow::FormCreate(const QWidget& mainWindow) { PlaceOverOwner(*this, mainWindow); }

std::optional<QString> FileContentWindow::FormInit(const std::string& path) {
  // The caption names the path even when the open then fails.
  setWindowTitle(QStringLiteral("File ") + DisplayText(path));
  std::error_code error;
  FileBytes bytes = FileBytes::Open(path, error);
  if (error) {
    // Every error gets the system's message, decoded from the local 8-bit encoding.
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(DisplayText(path), SystemReason(QString::fromLocal8Bit(error.message())));
  }
  hex->SetContent(std::move(bytes));
  return std::nullopt;
}

void FileContentWindow::SpeedButton1Click() { reject(); }

}  // namespace corvane
