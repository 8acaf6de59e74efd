/*
 * Builds the texts the window shows about items a scan could not read. These are a caption with
 * the total, a sentence that counts folders and files with singular or plural wording, and a
 * longer text that lists the kept examples with their reasons.
 */
#include "ui/window/unread_note.h"

#include <QCoreApplication>

#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"

namespace corvane {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UnreadNote", text); }

// The singular text is chosen only for exactly 1, so both 0 and 2 take the plural; %1 is filled
// with the count after translation.
QString Counted(std::int32_t count, const char* one, const char* many) {
  return Tr(count == 1 ? one : many).arg(count);
}

}  // namespace

QString UnreadCaption(const UnreadSummary& unread) {
  if (!unread.Any()) return {};
  return Tr("Not Read:") + u' ' + QString::number(unread.folders + unread.files);
}

QString UnreadText(const UnreadSummary& unread) {
  QString what;
  if (unread.folders > 0) what = Counted(unread.folders, "%1 folder", "%1 folders");
  // " and " goes in only when both counts are positive, as in "3 folders and 2 files". With no
  // folders, the text starts at the files.
  if (unread.folders > 0 && unread.files > 0) what += Tr(" and ");
  if (unread.files > 0) what += Counted(unread.files, "%1 file", "%1 files");
  return Tr("Could not read %1; their copies may be missing from the groups.").arg(what);
}

QString UnreadDetailsText(const UnreadSummary& unread) {
  QString text = UnreadText(unread) + u'\n';
  for (const UnreadItem& item : unread.examples) {
    text += QStringLiteral("\n%1: %2")
                .arg(DisplayText(item.path), SystemReason(QString::fromLocal8Bit(item.Why())));
  }
  // Only the items in examples are listed. NotShown gives how many more there were, and the
  // closing line appears only when that number is above zero.
  if (const std::int32_t rest = unread.NotShown(); rest > 0) {
    text += QStringLiteral("\n... and %1 more.").arg(rest);
  }
  return text;
}

}  // namespace corvane
