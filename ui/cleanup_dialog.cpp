#include "ui/cleanup_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/platform/folder_check.h"
#include "engine/sharing_probe.h"
#include "ui/cleanup_preview_model.h"
#include "ui/display_text.h"
#include "ui/removal_question.h"
#include "ui/removal_report.h"

namespace corvane {
namespace {

// How long the window's thread plans at a stretch before it answers the user again.
constexpr qint64 kPlanSliceMs = 10;
// Groups planned between two looks at the clock.
constexpr std::size_t kGroupsBetweenLooks = 1024;
// Up to this many groups the preview opens with every group's copies in view; the tree view's
// cost of opening them all grows with the square of the groups, so more start closed.
constexpr int kOpenedGroups = 1000;

QRadioButton* AddChoice(const QString& caption, QButtonGroup& choices, QLayout& layout,
                        QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  choices.addButton(button);
  layout.addWidget(button);
  return button;
}

QListWidgetItem* FolderItem(const std::string& path) {
  auto* item = new QListWidgetItem(DisplayText(path));
  item->setToolTip(DisplayText(path));
  return item;
}

}  // namespace

CleanupDialog::CleanupDialog(const DuplicateIndex& groups,
                             std::function<std::string(QWidget*)> chooseFolder,
                             std::vector<std::string> protectedFolders, QWidget* parent)
    : QDialog(parent),
      groups_(groups),
      chooseFolder_(std::move(chooseFolder)),
      givenFolders_(std::move(protectedFolders)),
      protectedFolders_(givenFolders_) {
  setWindowTitle(tr("Clean Up"));
  if (parent != nullptr) setFont(parent->font());
  planTimer_.setSingleShot(true);
  planTimer_.setInterval(0);
  connect(&planTimer_, &QTimer::timeout, this, &CleanupDialog::PlanSlice);
  auto* column = new QVBoxLayout(this);
  auto* choices = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  BuildRuleBox(*left);
  left->addStretch(1);
  BuildActionBox(*right);
  BuildProtectedBox(*right);
  choices->addLayout(left, 1);
  choices->addLayout(right, 1);
  column->addLayout(choices);
  BuildPreview(*column);

  parts_.summaryLabel = new QLabel(this);
  column->addWidget(parts_.summaryLabel);

  auto* buttons = new QDialogButtonBox(this);
  parts_.cleanUpButton = buttons->addButton(tr("Clean Up"), QDialogButtonBox::AcceptRole);
  parts_.cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  parts_.cleanUpButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CleanupDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CleanupDialog::reject);
  column->addWidget(buttons);

  // The oldest copy is most likely the original; the order found is only the folder listing's.
  parts_.keepOldest->setChecked(true);
  parts_.moveToTrash->setChecked(true);
  resize(760, 640);
}

void CleanupDialog::BuildRuleBox(QVBoxLayout& column) {
  auto* box = new QGroupBox(tr("In each group, keep"), this);
  auto* rows = new QVBoxLayout(box);
  auto* choices = new QButtonGroup(box);
  parts_.keepFirstFound = AddChoice(tr("the copy found first"), *choices, *rows, box);
  parts_.keepOldest = AddChoice(tr("the oldest copy"), *choices, *rows, box);
  parts_.oldestHint = new QLabel(
      tr("Of copies modified at the same time: the one with the shortest path, then the one "
         "found first."),
      box);
  parts_.oldestHint->setWordWrap(true);
  parts_.oldestHint->setIndent(20);
  rows->addWidget(parts_.oldestHint);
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
  parts_.shareSpace =
      AddChoice(tr("keep them, sharing their blocks with the copy kept"), *choices, *rows, box);
  parts_.shareSpace->setToolTip(
      tr("Every copy stays a file of its own; the file system stores their bytes once "
         "(Btrfs, XFS)"));
  connect(choices, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) UpdateSummary();
  });
  column.addWidget(box);
}

void CleanupDialog::BuildProtectedBox(QVBoxLayout& column) {
  auto* box = new QGroupBox(tr("Never touch copies in:"), this);
  auto* rows = new QVBoxLayout(box);
  parts_.protectedList = new QListWidget(box);
  parts_.protectedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& folder : protectedFolders_) {
    parts_.protectedList->addItem(FolderItem(folder));
  }
  rows->addWidget(parts_.protectedList);
  auto* buttons = new QHBoxLayout;
  parts_.addProtectedButton = new QPushButton(tr("Add..."), box);
  parts_.removeProtectedButton = new QPushButton(tr("Remove"), box);
  buttons->addWidget(parts_.addProtectedButton);
  buttons->addWidget(parts_.removeProtectedButton);
  buttons->addStretch(1);
  rows->addLayout(buttons);
  connect(parts_.addProtectedButton, &QPushButton::clicked, this,
          &CleanupDialog::AddProtectedFolder);
  connect(parts_.removeProtectedButton, &QPushButton::clicked, this,
          &CleanupDialog::RemoveProtectedFolders);
  const auto updateRemove = [this] {
    parts_.removeProtectedButton->setEnabled(!parts_.protectedList->selectedItems().isEmpty());
  };
  connect(parts_.protectedList, &QListWidget::itemSelectionChanged, this, updateRemove);
  updateRemove();
  column.addWidget(box);
}

void CleanupDialog::BuildPreview(QVBoxLayout& column) {
  column.addWidget(
      new QLabel(tr("What will be done (untick a copy or a group to leave it alone):"), this));
  preview_ = new CleanupPreviewModel(groups_, this);
  parts_.preview = new QTreeView(this);
  // Every row as high as the first: a view of 100,000 groups lays out only what it shows.
  parts_.preview->setUniformRowHeights(true);
  parts_.preview->setModel(preview_);
  parts_.preview->header()->setStretchLastSection(false);
  parts_.preview->header()->setSectionResizeMode(CleanupPreviewModel::kCopy, QHeaderView::Stretch);
  parts_.preview->header()->resizeSection(CleanupPreviewModel::kModified, 150);
  parts_.preview->header()->resizeSection(CleanupPreviewModel::kState, StateColumnWidth());
  column.addWidget(parts_.preview, 1);
  auto* row = new QHBoxLayout;
  parts_.keepCopyButton = new QPushButton(tr("Keep This Copy"), this);
  parts_.keepCopyButton->setToolTip(
      tr("Keeps the selected copy in place of the one that stays now"));
  row->addWidget(parts_.keepCopyButton);
  row->addStretch(1);
  column.addLayout(row);
  connect(parts_.keepCopyButton, &QPushButton::clicked, this, &CleanupDialog::KeepCurrentCopy);
  connect(parts_.preview->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CleanupDialog::UpdateKeepButton);
  connect(preview_, &QAbstractItemModel::modelReset, this, &CleanupDialog::UpdateKeepButton);
  connect(preview_, &CleanupPreviewModel::SummaryChanged, this, &CleanupDialog::UpdateSummary);
}

// Wide enough for a group's count of copies and size: measuring every row would take long on a
// large preview. A longer text is cut short, and whole in its hint.
int CleanupDialog::StateColumnWidth() const {
  const QTreeView& view = *parts_.preview;
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
  const QString widest = CleanupPreviewModel::GroupCountText(88, 88, 1023 * 1024 + 1000);
  return view.fontMetrics().horizontalAdvance(widest) + margins;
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
  if (parts_.shareSpace->isChecked()) return CleanupAction::ShareSpace;
  return CleanupAction::MoveToTrash;
}

CleanupPlan CleanupDialog::Plan() const {
  if (sharingPlan_ && Action() == CleanupAction::ShareSpace) return *sharingPlan_;
  return preview_->Plan();
}

const std::vector<std::string>& CleanupDialog::ProtectedFolderPaths() const {
  return result() == QDialog::Accepted ? protectedFolders_ : givenFolders_;
}

// The folder rule needs a folder: picking it without one asks for one at once.
void CleanupDialog::OnRuleChanged() {
  if (parts_.keepBelow->isChecked() && folder_.empty()) {
    ChooseFolder();
  } else {
    UpdatePlan();
  }
}

// The scan met every file by its real path, so a chosen folder is checked and resolved; `real`
// gets its real path. Empty when cancelled or refused, with a warning.
std::string CleanupDialog::ChooseUsableFolder(std::string& real) {
  std::string chosen = chooseFolder_(this);
  if (chosen.empty()) return {};
  std::error_code error;
  real = platform::ResolveFolder(chosen, error);
  if (!error) return chosen;
  QMessageBox box(QMessageBox::Warning, tr("Warning"),
                  tr("\"%1\" cannot be used: %2.")
                      .arg(DisplayText(chosen), QString::fromLocal8Bit(error.message())),
                  QMessageBox::Ok, this);
  box.exec();
  return {};
}

void CleanupDialog::ChooseFolder() {
  std::string real;
  if (!ChooseUsableFolder(real).empty()) {
    folder_ = real;
    parts_.folderLabel->setText(DisplayText(folder_));
    if (!parts_.keepBelow->isChecked()) {
      parts_.keepBelow->setChecked(true);  // shows the plan through OnRuleChanged
      return;
    }
  }
  UpdatePlan();
}

// Kept as chosen: the plan knows a protected folder by what it is, however it is written.
void CleanupDialog::AddProtectedFolder() {
  std::string real;
  const std::string chosen = ChooseUsableFolder(real);
  if (chosen.empty() || std::find(protectedFolders_.begin(), protectedFolders_.end(), chosen) !=
                            protectedFolders_.end()) {
    return;
  }
  protectedFolders_.push_back(chosen);
  parts_.protectedList->addItem(FolderItem(chosen));
  UpdatePlan();
}

void CleanupDialog::RemoveProtectedFolders() {
  for (int row = parts_.protectedList->count(); row-- > 0;) {
    if (!parts_.protectedList->item(row)->isSelected()) continue;
    delete parts_.protectedList->takeItem(row);
    protectedFolders_.erase(protectedFolders_.begin() + row);
  }
  UpdatePlan();
}

void CleanupDialog::KeepCurrentCopy() {
  preview_->KeepCopy(parts_.preview->currentIndex());
  UpdateKeepButton();
}

// A large index is planned a slice at a time, so that the dialog answers at once; a small one
// is planned whole before the dialog shows. The preview keeps what the user changed by hand.
void CleanupDialog::UpdatePlan() {
  planTimer_.stop();
  preview_->Clear();
  protection_ = ProtectedFolders(protectedFolders_);
  const KeepRule rule = Rule();
  nextGroup_ = rule.kind == KeepRule::Kind::Below && rule.folder.empty() ? groups_.Count() : 0;
  PlanSlice();
}

void CleanupDialog::PlanSlice() {
  const KeepRule rule = Rule();
  QElapsedTimer spent;
  spent.start();
  // The preview looks at each copy that goes as it takes it: that counts in the slice's time too.
  while (Planning() && !spent.hasExpired(kPlanSliceMs)) {
    const std::size_t end = std::min(nextGroup_ + kGroupsBetweenLooks, groups_.Count());
    preview_->AddGroups(nextGroup_, end, rule, protection_);
    nextGroup_ = end;
  }
  // The first slice shows at once, the others when the last is planned.
  if (!Planning() || preview_->rowCount() == 0) preview_->ShowAppended();
  if (!Planning() && preview_->rowCount() <= kOpenedGroups) parts_.preview->expandAll();
  if (Planning()) planTimer_.start();
  UpdateSummary();
}

void CleanupDialog::UpdateSummary() {
  summary_ = preview_->Summary();
  parts_.summaryLabel->setText(CleanupSummaryText(summary_, Action()));
  // Nothing goes before the user can see all that goes.
  parts_.cleanUpButton->setEnabled(summary_.copies > 0 && !Planning());
}

void CleanupDialog::UpdateKeepButton() {
  parts_.keepCopyButton->setEnabled(preview_->CanKeep(parts_.preview->currentIndex()));
}

void CleanupDialog::accept() {
  if (summary_.copies == 0 || Planning()) return;
  if (Action() != CleanupAction::ShareSpace) {
    if (Confirm(summary_)) QDialog::accept();
    return;
  }
  CleanupPlan plan = ProbeSharingPlan();
  if (plan.groups.empty() || !Confirm(SummarizePlan(groups_, plan))) return;
  sharingPlan_ = std::move(plan);
  QDialog::accept();
}

// The probe opens files, which may wait on a slow disk: the window keeps answering meanwhile.
CleanupPlan CleanupDialog::ProbeSharingPlan() {
  SharingProbe probe;
  {
    const CleanupPlan plan = preview_->Plan();
    QEventLoop loop;
    setEnabled(false);
    std::jthread worker([&] {
      probe = ProbeSharing(groups_, plan);
      QMetaObject::invokeMethod(
          &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    setEnabled(true);
  }
  if (!probe.cannotShare.empty()) {
    QStringList lines;
    for (const FileSystemCannotShare& fileSystem : probe.cannotShare) {
      lines << CannotShareText(fileSystem);
    }
    if (probe.plan.groups.empty()) lines << tr("No copy is left to share its blocks.");
    QMessageBox box(QMessageBox::Warning, tr("Warning"), lines.join(QStringLiteral("\n\n")),
                    QMessageBox::Ok, this);
    box.exec();
  }
  return std::move(probe.plan);
}

// In the words of the question before "Delete Selected".
bool CleanupDialog::Confirm(const CleanupSummary& summary) {
  const QString what =
      tr("%1 in %2")
          .arg(summary.copies == 1 ? tr("1 copy") : tr("%1 copies").arg(summary.copies),
               summary.groups == 1 ? tr("1 group") : tr("%1 groups").arg(summary.groups));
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
    case CleanupAction::ShareSpace:
      text = tr("Are you sure you want %1 to share their blocks with the copies that stay?\n"
                "Every copy stays a file of its own and keeps its name, owner, permissions and "
                "times.")
                 .arg(what);
      break;
  }
  return AskToConfirm(this, text);
}

}  // namespace corvane
