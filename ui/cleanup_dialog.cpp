#include "ui/cleanup_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <system_error>

#include "engine/platform/folder_check.h"
#include "ui/display_text.h"
#include "ui/removal_question.h"
#include "ui/removal_report.h"

namespace corvane {
namespace {

QRadioButton* AddChoice(const QString& caption, QButtonGroup& choices, QLayout& layout,
                        QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  choices.addButton(button);
  layout.addWidget(button);
  return button;
}

}  // namespace

CleanupDialog::CleanupDialog(const DuplicateIndex& groups,
                             std::function<std::string(QWidget*)> chooseFolder, QWidget* parent)
    : QDialog(parent), groups_(groups), chooseFolder_(std::move(chooseFolder)) {
  setWindowTitle(tr("Clean Up"));
  if (parent != nullptr) setFont(parent->font());
  auto* column = new QVBoxLayout(this);
  BuildRuleBox(*column);
  BuildActionBox(*column);

  parts_.summaryLabel = new QLabel(this);
  column->addWidget(parts_.summaryLabel);

  auto* buttons = new QDialogButtonBox(this);
  parts_.cleanUpButton = buttons->addButton(tr("Clean Up"), QDialogButtonBox::AcceptRole);
  parts_.cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  parts_.cleanUpButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CleanupDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CleanupDialog::reject);
  column->addWidget(buttons);

  parts_.keepFirstFound->setChecked(true);
  parts_.moveToTrash->setChecked(true);
  UpdateSummary();
}

void CleanupDialog::BuildRuleBox(QVBoxLayout& column) {
  auto* box = new QGroupBox(tr("In each group, keep"), this);
  auto* rows = new QVBoxLayout(box);
  auto* choices = new QButtonGroup(box);
  parts_.keepFirstFound = AddChoice(tr("the copy found first"), *choices, *rows, box);
  parts_.keepOldest = AddChoice(tr("the oldest copy"), *choices, *rows, box);
  parts_.keepNewest = AddChoice(tr("the newest copy"), *choices, *rows, box);
  parts_.keepShortest = AddChoice(tr("the copy with the shortest path"), *choices, *rows, box);
  auto* belowRow = new QHBoxLayout;
  parts_.keepBelow = AddChoice(tr("the first copy below the folder"), *choices, *belowRow, box);
  parts_.chooseFolderButton = new QPushButton(tr("Choose..."), box);
  belowRow->addWidget(parts_.chooseFolderButton);
  belowRow->addStretch(1);
  rows->addLayout(belowRow);
  parts_.folderLabel = new QLabel(tr("(no folder chosen)"), box);
  parts_.folderLabel->setIndent(20);
  rows->addWidget(parts_.folderLabel);
  rows->addWidget(new QLabel(tr("Groups with no copy below the folder are left alone."), box));
  connect(choices, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) OnRuleChanged();
  });
  connect(parts_.chooseFolderButton, &QPushButton::clicked, this, &CleanupDialog::ChooseFolder);
  column.addWidget(box);
}

void CleanupDialog::BuildActionBox(QVBoxLayout& column) {
  auto* box = new QGroupBox(tr("and with the other copies"), this);
  auto* rows = new QVBoxLayout(box);
  auto* choices = new QButtonGroup(box);
  parts_.moveToTrash = AddChoice(tr("move them to the trash"), *choices, *rows, box);
  parts_.deleteCopies = AddChoice(tr("delete them"), *choices, *rows, box);
  parts_.hardLink =
      AddChoice(tr("replace them by hard links to the copy kept"), *choices, *rows, box);
  column.addWidget(box);
}

KeepRule CleanupDialog::Rule() const {
  if (parts_.keepOldest->isChecked()) return {KeepRule::Kind::Oldest, {}};
  if (parts_.keepNewest->isChecked()) return {KeepRule::Kind::Newest, {}};
  if (parts_.keepShortest->isChecked()) return {KeepRule::Kind::Shortest, {}};
  if (parts_.keepBelow->isChecked()) return {KeepRule::Kind::Below, folder_};
  return {KeepRule::Kind::FirstFound, {}};
}

CleanupAction CleanupDialog::Action() const {
  if (parts_.deleteCopies->isChecked()) return CleanupAction::Delete;
  if (parts_.hardLink->isChecked()) return CleanupAction::HardLink;
  return CleanupAction::MoveToTrash;
}

// The folder rule needs a folder: picking it without one asks for one at once.
void CleanupDialog::OnRuleChanged() {
  if (parts_.keepBelow->isChecked() && folder_.empty()) {
    ChooseFolder();
  } else {
    UpdateSummary();
  }
}

// The scan met every file by its real path, so the chosen folder is compared by its real path.
void CleanupDialog::ChooseFolder() {
  const std::string chosen = chooseFolder_(this);
  if (!chosen.empty()) {
    std::error_code error;
    const std::string real = platform::ResolveFolder(chosen, error);
    if (error) {
      QMessageBox box(QMessageBox::Warning, tr("Warning"),
                      tr("\"%1\" cannot be used: %2.")
                          .arg(DisplayText(chosen), QString::fromLocal8Bit(error.message())),
                      QMessageBox::Ok, this);
      box.exec();
    } else {
      folder_ = real;
      parts_.folderLabel->setText(DisplayText(folder_));
      if (!parts_.keepBelow->isChecked()) parts_.keepBelow->setChecked(true);
    }
  }
  UpdateSummary();
}

void CleanupDialog::UpdateSummary() {
  const KeepRule rule = Rule();
  summary_ = rule.kind == KeepRule::Kind::Below && rule.folder.empty()
                 ? CleanupSummary{}
                 : SummarizeCleanup(groups_, rule);
  parts_.summaryLabel->setText(CleanupSummaryText(summary_));
  parts_.cleanUpButton->setEnabled(summary_.copies > 0);
}

void CleanupDialog::accept() {
  if (summary_.copies == 0 || !Confirm()) return;
  QDialog::accept();
}

// In the words of the question before "Delete Selected".
bool CleanupDialog::Confirm() {
  const QString what =
      tr("%1 in %2")
          .arg(summary_.copies == 1 ? tr("1 copy") : tr("%1 copies").arg(summary_.copies),
               summary_.groups == 1 ? tr("1 group") : tr("%1 groups").arg(summary_.groups));
  QString text;
  switch (Action()) {
    case CleanupAction::MoveToTrash:
      text = tr("Are you sure you want to move %1 to the trash?\n"
                "Some applications might not work any longer when you move these files to the "
                "trash.")
                 .arg(what);
      break;
    case CleanupAction::Delete:
      text = tr("Are you sure you want to delete %1?\n"
                "Some applications might not work any longer when you delete these files.")
                 .arg(what);
      break;
    case CleanupAction::HardLink:
      text = tr("Are you sure you want to replace %1 by hard links?\n"
                "Changing one of the linked files will change all of them.")
                 .arg(what);
      break;
  }
  return AskToConfirm(this, text);
}

}  // namespace corvane
