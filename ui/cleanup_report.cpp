/*
 * Builds the one message shown after a clean-up. It gives what was done, then a note for each file
 * system that cannot share, then the copies not cleaned, up to the listed limit. A warning icon is
 * used when anything was left undone.
 */
#include "ui/cleanup_report.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "ui/removal_report.h"

namespace corvane {
namespace {

// The box lists this many; its details list them all.
constexpr int kListedInText = 10;

}  // namespace

void ShowCleanupReport(QWidget* parent, CleanupAction action, const CleanupResult& result) {
  QString text = CleanupDoneText(action, result);
  for (const FileSystemCannotShare& fileSystem : result.cannotShare) {
    text += QStringLiteral("\n\n") + CannotShareText(fileSystem);
  }
  const bool allDone = result.notCleaned.empty() && result.cannotShare.empty();
  if (!result.notCleaned.empty()) {
    text += QStringLiteral("\n\n") + NotCleanedText(result.notCleaned, kListedInText);
  }
  QMessageBox box(allDone ? QMessageBox::Information : QMessageBox::Warning,
                  QCoreApplication::translate("CleanupReport", "Clean Up"), text, QMessageBox::Ok,
                  parent);
  // Only when the list was cut short does the full list go into the box's details.
  if (result.notCleaned.size() > static_cast<std::size_t>(kListedInText)) {
    box.setDetailedText(NotCleanedText(result.notCleaned));
  }
  box.exec();
}

}  // namespace corvane
