/*
 * Builds the Yes/No questions asked before chosen copies are removed, all in the MainWindow
 * translation context. ConfirmRemoval picks the trash or delete wording and passes it to
 * AskToConfirm, whose box has Yes as the default and Escape for No. AskDeleteOrShare asks with the
 * same delete wording but adds a third Share Blocks button, so its answer has three values.
 */
#include "ui/removal_question.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace corvane {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QString QuestionText(RemovalAction action) {
  // The trash and delete wordings differ only in the verb they name.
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
  QMessageBox box(QMessageBox::Question, Tr("Confirm"), QuestionText(RemovalAction::Delete),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.button(QMessageBox::Yes)->setText(Tr("&Yes"));
  box.button(QMessageBox::No)->setText(Tr("&No"));
  // Added with ActionRole, so exec() does not report it as Yes or No; the clicked button is
  // compared directly below to tell it apart.
  QPushButton* share = box.addButton(Tr("&Share Blocks"), QMessageBox::ActionRole);
  share->setToolTip(
      Tr("Keeps the selected files and has them share their blocks with a copy that is not "
         "selected (Btrfs, XFS)"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  box.exec();
  if (box.clickedButton() == share) return DeleteAnswer::ShareBlocks;
  // Any other way out, such as Escape or closing the box, counts as No.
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
  return box.exec() == QMessageBox::Yes;
}

}  // namespace corvane
