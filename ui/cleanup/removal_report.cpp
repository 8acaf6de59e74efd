/*
 * Turns removal and clean-up outcomes into the sentences the user reads: refusals, lists of copies
 * left with their reasons, summaries before a clean-up and reports after it. Sizes come from the
 * engine's readable-size helpers in three forms (short, with bytes, in parentheses). Counts pick a
 * singular or plural text through Counted, and every path passes through DisplayText before it is
 * shown. Translated strings use the RemovalReport context.
 */
#include "ui/cleanup/removal_report.h"

#include <QCoreApplication>
#include <algorithm>

#include "engine/export/readable_size.h"
#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("RemovalReport", text); }

// Appends one "path: reason" line per copy, up to shown of them; with 25 copies and shown 10, ten
// lines are listed and a last line reads "... and 15 more.".
QString CopyList(QString text, const std::vector<CopyLeft>& copies, int shown) {
  const int listed = std::min(shown, static_cast<int>(copies.size()));
  for (int i = 0; i < listed; ++i) {
    const CopyLeft& copy = copies[static_cast<std::size_t>(i)];
    // Each line starts with a newline, so a header that ends in a newline leaves a blank line
    // before the list.
    text += QStringLiteral("\n%1: %2").arg(DisplayText(copy.path), LeftReason(copy));
  }
  if (const auto rest = static_cast<int>(copies.size()) - listed; rest > 0) {
    text += QStringLiteral("\n... and %1 more.").arg(rest);
  }
  return text;
}

// The count picks the text before translation: 1 takes the singular form, while 0 and every other
// count take the plural, as in "0 copies".
QString Counted(std::size_t count, const char* one, const char* many) {
  return Tr(count == 1 ? one : many).arg(count);
}

}  // namespace

// The action changes only the NoCopyWouldStay text; None gives an empty string.
QString RefusalText(RemovalRefusal refusal, RemovalAction action) {
  switch (refusal) {
    case RemovalRefusal::NoSuchGroup:
      return Tr("This group is no longer in the list.");
    case RemovalRefusal::EveryCopyChosen:
      return Tr("Every copy of this file is selected. Leave at least one copy unselected.");
    case RemovalRefusal::NoCopyWouldStay:
      if (action == RemovalAction::MoveToTrash) {
        return Tr(
            "None of the copies that would stay is still there as the scan found it, so no "
            "copy was moved to the trash. Scan again to see the files as they are now.");
      }
      return Tr(
          "None of the copies that would stay is still there as the scan found it, so no "
          "copy was deleted. Scan again to see the files as they are now.");
    case RemovalRefusal::None:
      break;
  }
  return {};
}

// The header is singular for exactly one copy; an empty list still reads as plural.
QString NotDeletedText(const std::vector<CopyLeft>& copies, int shown) {
  return CopyList(copies.size() == 1
                      ? QStringLiteral("This copy could not be deleted and stays in the list:\n")
                      : QStringLiteral("These copies could not be deleted and stay in the list:\n"),
                  copies, shown);
}

QString NotTrashedText(const std::vector<CopyLeft>& copies, int shown) {
  return CopyList(
      copies.size() == 1
          ? QStringLiteral("This copy could not be moved to the trash and stays in the list:\n")
          : QStringLiteral("These copies could not be moved to the trash and stay in the list:\n"),
      copies, shown);
}

namespace {

QString BecauseText(const CopyLeft& copy) {
  // The system's message is read up front because both NoTrash and SystemRefused show it;
  // fromLocal8Bit decodes it in the locale's encoding.
  QString system = QString::fromLocal8Bit(copy.error.message());
  switch (copy.because) {
    case LeftBecause::ChangedSinceScan:
      return Tr("changed since the scan");
    case LeftBecause::NotPlainFile:
      return Tr("not a regular file, or reached through a symbolic link");
    case LeftBecause::KeptCopyChanged:
      return Tr("the copy that stays changed since the scan");
    case LeftBecause::NoTrash:
      return Tr("no trash on its file system (%1)").arg(system);
    case LeftBecause::OtherFileSystem:
      return Tr("not on the file system of the copy that stays");
    case LeftBecause::SystemRefused:
      // SystemRefused has no text of its own: the system's message is the whole reason.
      break;
  }
  return system;
}

}  // namespace

QString LeftReason(const CopyLeft& copy) {
  // When movedTo is set, the reason is followed by where the file found in the copy's place now
  // is.
  if (copy.movedTo.empty()) return BecauseText(copy);
  return Tr("%1; the file found in its place is now at %2")
      .arg(BecauseText(copy), DisplayText(copy.movedTo));
}

QString BytesText(std::int64_t bytes) {
  return QString::fromStdString(ReadableSizeWithBytes(bytes));
}

QString SizeText(std::int64_t bytes) { return QString::fromStdString(ReadableSize(bytes)); }

namespace {

// For a sentence that gives the size in parentheses: "(776.5 MB, 776,497,230 bytes)".
QString BytesInParentheses(std::int64_t bytes) {
  return QString::fromStdString(ReadableSizeAndBytes(bytes));
}

}  // namespace

// Nothing is freed until the trash is emptied.
QString CleanupSummaryText(const CleanupSummary& summary, CleanupAction action) {
  const QString copies = Counted(summary.copies, "%1 copy", "%1 copies");
  const QString groups = Counted(summary.groups, "%1 group", "%1 groups");
  const QString bytes = BytesText(summary.bytes);
  QString text;
  switch (action) {
    case CleanupAction::MoveToTrash:
      text = Tr("%1 in %2 (%3) will be moved to the trash")
                 .arg(copies, groups, BytesInParentheses(summary.bytes));
      break;
    case CleanupAction::Delete:
      text = Tr("%1 in %2 will be deleted, freeing %3").arg(copies, groups, bytes);
      break;
    case CleanupAction::HardLink:
      text = Tr("%1 in %2 will be replaced by hard links, freeing %3").arg(copies, groups, bytes);
      break;
    case CleanupAction::ShareSpace:  // blocks already shared free nothing: "up to"
      text = Tr("%1 in %2 will share their blocks with the copies that stay, freeing up to %3")
                 .arg(copies, groups, bytes);
      break;
  }
  // Protected groups are appended after the action's sentence, as in "; 2 groups left alone
  // (protected)", and only when there is at least one.
  if (summary.protectedGroups > 0) {
    text += Tr("; %1 left alone (protected)")
                .arg(Counted(summary.protectedGroups, "%1 group", "%1 groups"));
  }
  return text;
}

// What stays in the folders that go, and copies with other names, may free less: "up to".
QString FolderCleanupSummaryText(const CleanupSummary& summary, CleanupAction action) {
  // Here summary.copies and summary.groups count folders and sets.
  const QString folders = Counted(summary.copies, "%1 folder", "%1 folders");
  const QString sets = Counted(summary.groups, "%1 set", "%1 sets");
  const QString bytes = BytesText(summary.bytes);
  QString text;
  switch (action) {
    case CleanupAction::MoveToTrash:
      text = Tr("The copies in %1 of %2 (%3) will be moved to the trash")
                 .arg(folders, sets, BytesInParentheses(summary.bytes));
      break;
    case CleanupAction::Delete:
      text =
          Tr("The copies in %1 of %2 will be deleted, freeing up to %3").arg(folders, sets, bytes);
      break;
    case CleanupAction::HardLink:
      text = Tr("The copies in %1 of %2 will be replaced by hard links, freeing up to %3")
                 .arg(folders, sets, bytes);
      break;
    case CleanupAction::ShareSpace:
      text = Tr("The copies in %1 of %2 will share their blocks with the folders that stay, "
                "freeing up to %3")
                 .arg(folders, sets, bytes);
      break;
  }
  // The same protected tail as above, counted in sets.
  if (summary.protectedGroups > 0) {
    text += Tr("; %1 left alone (protected)")
                .arg(Counted(summary.protectedGroups, "%1 set", "%1 sets"));
  }
  return text;
}

QString CleanupDoneText(CleanupAction action, const CleanupResult& result) {
  const QString copies = Counted(result.copiesDone, "%1 copy", "%1 copies");
  // bytesFreed is reported by the trash, delete and hard-link texts; the sharing text does not use
  // it.
  const QString bytes = BytesText(result.bytesFreed);
  QString text;
  switch (action) {
    case CleanupAction::MoveToTrash:
      text = Tr("%1 (%2) moved to the trash.").arg(copies, BytesInParentheses(result.bytesFreed));
      break;
    case CleanupAction::Delete:
      text = Tr("%1 deleted, %2 freed.").arg(copies, bytes);
      break;
    case CleanupAction::HardLink:
      text = Tr("%1 replaced by hard links, %2 freed.").arg(copies, bytes);
      break;
    case CleanupAction::ShareSpace:
      // Sharing reports no freed bytes: it gives the count of copies already shared and the bytes
      // shared, each on its own line.
      text = Tr("%1 share their blocks with the copies that stay.\nAlready Shared: %2\n"
                "Bytes Shared: %3")
                 .arg(copies)
                 .arg(result.alreadyShared)
                 .arg(BytesText(result.bytesShared));
      // Compressed copies free less than bytesShared, so a note is added when any were met.
      if (result.sharedCompressed) {
        text += u'\n' + Tr("Some of these copies are stored compressed: the space freed is "
                           "smaller than the bytes shared.");
      }
      break;
  }
  if (result.cancelled) {
    // A cancelled clean-up still reports what was done, with the cancellation line put first.
    text = Tr("The clean-up was cancelled; what was done stays done.") + u'\n' + text;
  }
  return text;
}

// All copies left on that file system are counted in one sentence, as in "(3 copies not touched)".
QString CannotShareText(const FileSystemCannotShare& fileSystem) {
  return Tr("This file system cannot share blocks between files: %1 (%2 not touched)")
      .arg(DisplayText(fileSystem.folder), Counted(fileSystem.copies, "%1 copy", "%1 copies"));
}

QString NotCleanedText(const std::vector<CopyLeft>& copies, int shown) {
  QString text = copies.size() == 1
                     ? Tr("This copy was left as it is and stays in the list:\n")
                     : Tr("These copies were left as they are and stay in the list:\n");
  const int count = static_cast<int>(copies.size());
  // A negative shown, the default, lists every copy; otherwise at most shown are listed, so shown
  // 5 of 8 lists five and adds "... and 3 more.".
  const int listed = shown < 0 ? count : std::min(shown, count);
  for (int i = 0; i < listed; ++i) {
    const CopyLeft& copy = copies[static_cast<std::size_t>(i)];
    text += QStringLiteral("\n%1: %2").arg(DisplayText(copy.path), LeftReason(copy));
  }
  if (const int rest = count - listed; rest > 0) {
    text += u'\n' + Tr("... and %1 more.").arg(rest);
  }
  return text;
}

}  // namespace corvane
