/*
 * Builds the confirmation questions shown before copies or folders are removed, shared or
 * hard-linked, and asks them in modal QMessageBox dialogs. ConfirmRemoval and the one-argument
 * AskDeleteOrShare pick a fixed question and pass it on to AskToConfirm or to the three-button
 * AskDeleteOrShare. The folder functions only return text, which callers then ask with. Every
 * string is translated under the MainWindow context.
 */
#include "ui/cleanup/removal_question.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace corvane {
namespace {

// Strings are looked up under the MainWindow translation context, not under a context of their
// own.
QString Tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// Any action other than MoveToTrash, that is Delete, gets the delete wording.
QString QuestionText(RemovalAction action) {
  if (action == RemovalAction::MoveToTrash) {
    return Tr(
        "Are you sure you want to move the selected files to the trash?\n"
        "Some applications might not work any longer when you move the selected files to the "
        "trash.");
  }
  return Tr(
      "Are you sure you want to delete the selected files?\n"
      "Some applications might not work any longer when you delete the selected files.");
}

}  // namespace

bool ConfirmRemoval(QWidget* parent, RemovalAction action) {
  return AskToConfirm(parent, QuestionText(action));
}

DeleteAnswer AskDeleteOrShare(QWidget* parent) {
  // The Delete question is used because sharing blocks is offered only in place of deleting.
  return AskDeleteOrShare(
      parent, QuestionText(RemovalAction::Delete),
      Tr("Keeps the selected files and has them share their blocks with a copy that is not "
         "selected (Btrfs, XFS)"));
}

// The box lives on the stack and runs modally, so the answer is known when this returns.
DeleteAnswer AskDeleteOrShare(QWidget* parent, const QString& text, const QString& shareHint) {
  QMessageBox box(QMessageBox::Question, Tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  // Yes and No are relabelled through Tr so the buttons carry the program's translations and
  // mnemonics.
  box.button(QMessageBox::Yes)->setText(Tr("&Yes"));
  box.button(QMessageBox::No)->setText(Tr("&No"));
  // With a custom ActionRole button, exec's return value does not tell which button closed the
  // box, so the clicked button is compared afterwards.
  QPushButton* share = box.addButton(Tr("&Share Blocks"), QMessageBox::ActionRole);
  share->setToolTip(shareHint);
  box.setDefaultButton(QMessageBox::Yes);
  // Enter picks Yes; Escape, and closing the box, count as a click on No.
  box.setEscapeButton(QMessageBox::No);
  box.exec();
  if (box.clickedButton() == share) return DeleteAnswer::ShareBlocks;
  // Any click that is neither Share Blocks nor Yes, Escape included, answers No.
  return box.clickedButton() == box.button(QMessageBox::Yes) ? DeleteAnswer::Delete
                                                             : DeleteAnswer::No;
}

bool AskToConfirm(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, Tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.button(QMessageBox::Yes)->setText(Tr("&Yes"));
  box.button(QMessageBox::No)->setText(Tr("&No"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  // With only standard buttons, exec returns the one pressed, so a plain comparison with Yes is
  // enough.
  return box.exec() == QMessageBox::Yes;
}

QString SelectedFoldersQuestion(CleanupAction action, const QString& kept) {
  switch (action) {
    case CleanupAction::MoveToTrash:
      return Tr("Are you sure you want to move the selected folders to the trash?\n"
                "Only their files that are copies of the files in \"%1\" are moved, each checked "
                "first; then the folders left empty are removed.")
          .arg(kept);
    case CleanupAction::Delete:
      return Tr("Are you sure you want to delete the selected folders?\n"
                "Only their files that are copies of the files in \"%1\" are deleted, each "
                "checked first; then the folders left empty are removed.")
          .arg(kept);
    case CleanupAction::HardLink:
      return Tr("Are you sure you want to replace the files of the selected folders by hard "
                "links?\n"
                "Only their files that are copies of the files in \"%1\" are replaced, each "
                "checked first; every folder stays. Changing one of the linked files will change "
                "all of them.")
          .arg(kept);
    case CleanupAction::ShareSpace:
      return Tr("Are you sure you want the files of the selected folders to share their blocks "
                "with the files in \"%1\"?\n"
                "Only their files that are copies are shared, each checked first; every folder "
                "stays, and every file keeps its name, owner, permissions and times.")
          .arg(kept);
  }
  // Reached only for a value outside the four actions; callers then get an empty string.
  return {};
}

QString SelectedFoldersShareHint(const QString& kept) {
  return Tr("Keeps the selected folders and has their files share their blocks with the copies "
            "in \"%1\" (Btrfs, XFS)")
      .arg(kept);
}

QString FolderCleanupQuestion(const CleanupSummary& summary, CleanupAction action) {
  // Reads like "3 folders in 1 set": here summary.copies counts folders and summary.groups counts
  // sets, with the singular text picked for a count of 1.
  const QString what =
      Tr("%1 in %2")
          .arg(summary.copies == 1 ? Tr("1 folder") : Tr("%1 folders").arg(summary.copies),
               summary.groups == 1 ? Tr("1 set") : Tr("%1 sets").arg(summary.groups));
  switch (action) {
    case CleanupAction::MoveToTrash:
      return Tr("Are you sure you want to move the copies in %1 to the trash?\n"
                "Only files that are copies of the files in the folders that stay are moved, "
                "each checked first; then the folders left empty are removed.")
          .arg(what);
    case CleanupAction::Delete:
      return Tr("Are you sure you want to delete the copies in %1?\n"
                "Only files that are copies of the files in the folders that stay are deleted, "
                "each checked first; then the folders left empty are removed.")
          .arg(what);
    case CleanupAction::HardLink:
      return Tr("Are you sure you want to replace the copies in %1 by hard links?\n"
                "Only files that are copies of the files in the folders that stay are replaced, "
                "each checked first; every folder stays. Changing one of the linked files will "
                "change all of them.")
          .arg(what);
    case CleanupAction::ShareSpace:
      return Tr("Are you sure you want the copies in %1 to share their blocks with the folders "
                "that stay?\n"
                "Only files that are copies are shared, each checked first; every folder stays, "
                "and every file keeps its name, owner, permissions and times.")
          .arg(what);
  }
  return {};
}

}  // namespace corvane
