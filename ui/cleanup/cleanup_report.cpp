/*
 * Builds and shows the single message box at the end of a clean-up. The text is the done text,
 * then any folder text, then one paragraph for each file system that could not share, then the
 * copies not cleaned, capped at kListedInText. When more copies than that failed, the full list
 * goes into the box's details. The box is an information box only when nothing failed, and a
 * warning otherwise.
 */
#include "ui/cleanup/cleanup_report.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <vector>

#include "ui/cleanup/removal_report.h"
#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

// The box lists this many; its details list them all.
constexpr int kListedInText = 10;

// Lists at most `listed` folders, then adds "..." when more stayed. A folder not empty gets its
// own wording; any other reason shows the system's message for that error code.
QString FoldersLeftText(const std::vector<FolderLeft>& folders, std::size_t listed) {
  QString text = QCoreApplication::translate("CleanupReport",
                                             "These folders stayed, with what they still hold:");
  for (std::size_t at = 0; at < folders.size() && at < listed; ++at) {
    const FolderLeft& folder = folders[at];
    const QString reason =
        folder.reason == std::errc::directory_not_empty
            ? QCoreApplication::translate("CleanupReport", "it still holds files")
            : QString::fromLocal8Bit(folder.reason.message());
    text += u'\n' + DisplayText(folder.path) + QStringLiteral(": ") + reason;
  }
  if (folders.size() > listed) text += QStringLiteral("\n...");
  return text;
}

void ShowReport(QWidget* parent, CleanupAction action, const CleanupResult& result,
                const QString& folderText, bool foldersDone) {
  QString text = CleanupDoneText(action, result);
  if (!folderText.isEmpty()) text += u'\n' + folderText;
  for (const FileSystemCannotShare& fileSystem : result.cannotShare) {
    text += QStringLiteral("\n\n") + CannotShareText(fileSystem);
  }
  // True only when no copy failed, no file system refused to share and, for folders, no folder
  // stayed; it picks the Information or Warning icon.
  const bool allDone = result.notCleaned.empty() && result.cannotShare.empty() && foldersDone;
  if (!result.notCleaned.empty()) {
    text += QStringLiteral("\n\n") + NotCleanedText(result.notCleaned, kListedInText);
  }
  QMessageBox box(allDone ? QMessageBox::Information : QMessageBox::Warning,
                  QCoreApplication::translate("CleanupReport", "Clean Up"), text, QMessageBox::Ok,
                  parent);
  // The capped list is already in the text; the details hold the uncapped list only when the cap
  // cut it short.
  if (result.notCleaned.size() > static_cast<std::size_t>(kListedInText)) {
    box.setDetailedText(NotCleanedText(result.notCleaned));
  }
  box.exec();
}

}  // namespace

void ShowCleanupReport(QWidget* parent, CleanupAction action, const CleanupResult& result) {
  ShowReport(parent, action, result, {}, true);
}

// Links and shared blocks leave every file, so every folder, where it is: no count of folders.
void ShowFolderCleanupReport(QWidget* parent, CleanupAction action,
                             const FolderCleanupResult& result) {
  // Hard links and shared blocks remove no folder, so these actions get no folder line and count
  // as all done for folders.
  if (action != CleanupAction::Delete && action != CleanupAction::MoveToTrash) {
    ShowReport(parent, action, result.copies, {}, true);
    return;
  }
  QString folders = QCoreApplication::translate("CleanupReport", "Folders Removed: %1")
                        .arg(result.foldersRemoved);
  if (!result.foldersLeft.empty()) {
    folders += QStringLiteral("\n\n") +
               FoldersLeftText(result.foldersLeft, static_cast<std::size_t>(kListedInText));
  }
  // Passes whether any folder stayed, so one folder left turns the report into a warning.
  ShowReport(parent, action, result.copies, folders, result.foldersLeft.empty());
}

}  // namespace corvane
