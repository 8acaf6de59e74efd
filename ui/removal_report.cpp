/*
 * Turns the outcome of a removal into the text the user reads: a refusal message when nothing was
 * removed, or a list of copies still on disk with a reason for each. NotDeletedText and
 * NotTrashedText pick a singular or plural heading and hand it to CopyList, which appends at most
 * `shown` lines built by ReasonText, plus a count of the rest.
 */
#include "ui/removal_report.h"

#include <QCoreApplication>
#include <algorithm>

#include "ui/display_text.h"

namespace corvane {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RemovalReport", text); }

// SystemRefused, and any reason not listed, falls through to the bare system error message;
// NoTrash wraps that message in its own sentence.
QString ReasonText(const CopyNotDeleted& copy) {
  switch (copy.because) {
    case NotDeletedBecause::ChangedSinceScan:
      return Tr("changed since the scan");
    case NotDeletedBecause::NotPlainFile:
      return Tr("not a regular file, or reached through a symbolic link");
    case NotDeletedBecause::NoTrash:
      return Tr("no trash on its file system (%1)")
          .arg(QString::fromStdString(copy.error.message()));
    case NotDeletedBecause::SystemRefused:
      break;
  }
  return QString::fromStdString(copy.error.message());
}

QString CopyList(QString text, const std::vector<CopyNotDeleted>& copies, int shown) {
  // Caps the list at `shown`: with 14 copies and shown 10, ten lines appear and then "... and 4
  // more."
  const int listed = std::min(shown, static_cast<int>(copies.size()));
  for (int i = 0; i < listed; ++i) {
    const CopyNotDeleted& copy = copies[static_cast<std::size_t>(i)];
    text += QStringLiteral("\n%1: %2").arg(DisplayText(copy.path), ReasonText(copy));
  }
  // rest is zero when every copy was listed, so no count line is added.
  if (const auto rest = static_cast<int>(copies.size()) - listed; rest > 0) {
    text += QStringLiteral("\n... and %1 more.").arg(rest);
  }
  return text;
}

}  // namespace

QString RefusalText(RemovalRefusal refusal, RemovalAction action) {
  switch (refusal) {
    case RemovalRefusal::NoSuchGroup:
      return Tr("This group is no longer in the list.");
    case RemovalRefusal::EveryCopyChosen:
      return Tr("Every copy of this file is selected. Leave at least one copy unselected.");
    case RemovalRefusal::NoCopyWouldStay:
      // Only this refusal depends on the action, naming either the trash or deletion.
      if (action == RemovalAction::MoveToTrash) {
        return Tr(
            "None of the copies that would stay is still there as the scan found it, so no "
            "copy was moved to the trash. Scan again to see the files as they are now.");
      }
      return Tr(
          "None of the copies that would stay is still there as the scan found it, so no "
          "copy was deleted. Scan again to see the files as they are now.");
    // None, and any value not listed, gives an empty string.
    case RemovalRefusal::None:
      break;
  }
  return {};
}

QString NotDeletedText(const std::vector<CopyNotDeleted>& copies, int shown) {
  return CopyList(copies.size() == 1
                      ? QStringLiteral("This copy could not be deleted and stays in the list:\n")
                      : QStringLiteral("These copies could not be deleted and stay in the list:\n"),
                  copies, shown);
}

QString NotTrashedText(const std::vector<CopyNotDeleted>& copies, int shown) {
  return CopyList(
      copies.size() == 1
          ? QStringLiteral("This copy could not be moved to the trash and stays in the list:\n")
          : QStringLiteral("These copies could not be moved to the trash and stay in the list:\n"),
      copies, shown);
}

}  // namespace corvane
