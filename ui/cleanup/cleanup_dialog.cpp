/*
 * Runs the Clean Up dialog, where the user picks a keep rule, an action and the folders never to
 * touch, sees in a tree view which copies go, and confirms. A null `folderSets` makes it preview
 * files through a CleanupPreviewModel; a set list makes it preview folder sets through a
 * FolderCleanupPreviewModel, and `Model()` and `ForFolders()` choose between the two everywhere
 * after. Each radio-button toggle runs OnRuleChanged or OnActionChanged, which lead to UpdatePlan,
 * PlanSlice and UpdateSummary. Files are planned in slices driven by a zero-interval timer, so the
 * window keeps answering, and Clean Up stays disabled until planning ends. For sharing, a
 * SharingCheck runs in the background while the dialog is open, and accept probes the plan on a
 * worker thread and stores the result for `Plan()`.
 */
#include "ui/cleanup/cleanup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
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

#include "engine/cleanup/sharing_probe.h"
#include "engine/folders/folder_cleanup.h"
#include "engine/platform/folder_check.h"
#include "ui/cleanup/cleanup_dialog_wording.h"
#include "ui/cleanup/cleanup_preview_model.h"
#include "ui/cleanup/removal_question.h"
#include "ui/cleanup/removal_report.h"
#include "ui/cleanup/sharing_check.h"
#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

// How long the window's thread plans at a stretch before it answers the user again.
constexpr qint64 kPlanSliceMs = 10;
// Groups planned between two looks at the clock.
constexpr std::size_t kGroupsBetweenLooks = 1024;
// Up to this many groups the preview opens with every group's copies in view; the tree view's
// cost of opening them all grows with the square of the groups, so more start closed.
constexpr int kOpenedGroups = 1000;
// Rows the list of protected folders shows before it scrolls: the preview wants the room.
constexpr int kProtectedRows = 3;

// Adds a radio button to both the button group and the layout: the group makes the choices
// exclusive and the layout places the button; the caller keeps the returned pointer in `parts_`.
QRadioButton* AddChoice(const QString& caption, QButtonGroup& choices, QLayout& layout,
                        QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  choices.addButton(button);
  layout.addWidget(button);
  return button;
}

// The tooltip repeats the whole path, so a path cut short in a narrow list can still be read.
QListWidgetItem* FolderItem(const std::string& path) {
  auto* item = new QListWidgetItem(DisplayText(path));
  item->setToolTip(DisplayText(path));
  return item;
}

}  // namespace

// The files-only form: a null set pointer makes the shared constructor build the file preview.
CleanupDialog::CleanupDialog(const DuplicateIndex& groups,
                             std::function<std::string(QWidget*)> chooseFolder,
                             std::vector<std::string> protectedFolders, QWidget* parent,
                             const RememberedCleanup& remembered)
    : CleanupDialog(groups, nullptr, std::move(chooseFolder), std::move(protectedFolders), parent,
                    remembered) {}

// The folders form: the address of `folderSets` tells the shared constructor to build the
// folder-set preview from it.
CleanupDialog::CleanupDialog(const DuplicateIndex& groups,
                             const std::vector<FolderCopySet>& folderSets,
                             std::function<std::string(QWidget*)> chooseFolder,
                             std::vector<std::string> protectedFolders, QWidget* parent,
                             const RememberedCleanup& remembered)
    : CleanupDialog(groups, &folderSets, std::move(chooseFolder), std::move(protectedFolders),
                    parent, remembered) {}

CleanupDialog::~CleanupDialog() = default;

// `givenFolders_` keeps the protected folders as they came in, so that `Changed()` can compare
// against them and a cancelled dialog can hand them back unchanged.
CleanupDialog::CleanupDialog(const DuplicateIndex& groups,
                             const std::vector<FolderCopySet>* folderSets,
                             std::function<std::string(QWidget*)> chooseFolder,
                             std::vector<std::string> protectedFolders, QWidget* parent,
                             const RememberedCleanup& remembered)
    : QDialog(parent),
      groups_(groups),
      chooseFolder_(std::move(chooseFolder)),
      givenFolders_(std::move(protectedFolders)),
      protectedFolders_(givenFolders_) {
  // Made first: the words of every box follow whether it previews files or folders.
  if (folderSets != nullptr) {
    folderPreview_ = new FolderCleanupPreviewModel(*folderSets, this);
  } else {
    preview_ = new CleanupPreviewModel(groups_, this);
  }
  sharingCheck_ = new SharingCheck(groups_, this);
  // The check answers on its own after it starts, so the sharing note and the summary are redone
  // when it reports.
  connect(sharingCheck_, &SharingCheck::Known, this, [this] {
    ShowSharingNote();
    UpdateSummary();
  });
  setWindowTitle(tr(Words().title));
  if (parent != nullptr) setFont(parent->font());
  // A single-shot timer with no interval fires once the event loop has handled what is pending, so
  // each planning slice lets input through before the next one.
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

  // Comes after the boxes are built and connected: checking the remembered buttons fires their
  // toggle handlers, which plan the preview and set the sharing state.
  PickRemembered(remembered);
  // Taken only after that, so `Changed()` measures edits against what the dialog opened with
  // rather than against unset buttons.
  openedRule_ = Rule();
  openedAction_ = Action();
  // With no valid remembered size, the dialog opens at 760 by 640.
  resize(remembered.size.isValid() ? remembered.size : QSize(760, 640));
}

void CleanupDialog::PickRemembered(const RememberedCleanup& remembered) {
  // The oldest copy is most likely the original; the order found is only the folder listing's.
  QRadioButton* rule = parts_.keepOldest;
  if (remembered.rule) {
    switch (remembered.rule->kind) {
      case KeepRule::Kind::FirstFound:
        rule = parts_.keepFirstFound;
        break;
      case KeepRule::Kind::Oldest:
        break;
      case KeepRule::Kind::Newest:
        rule = parts_.keepNewest;
        break;
      case KeepRule::Kind::Shortest:
        rule = parts_.keepShortest;
        break;
      case KeepRule::Kind::Below: {
        // Checked again: the folder may have gone since.
        std::error_code error;
        // If the folder no longer resolves, `rule` stays on Oldest and `folder_` stays empty.
        const std::string real = platform::ResolveFolder(remembered.rule->folder, error);
        if (!error) {
          folder_ = real;
          parts_.folderLabel->setText(DisplayText(folder_));
          rule = parts_.keepBelow;
        }
        break;
      }
    }
  }
  // Nothing is checked yet, so this always toggles the button, and OnRuleChanged makes the first
  // plan.
  rule->setChecked(true);
  // MoveToTrash is the default, and any remembered action that is not one of the other three falls
  // back to it.
  QRadioButton* action = parts_.moveToTrash;
  if (remembered.action == CleanupAction::Delete) action = parts_.deleteCopies;
  if (remembered.action == CleanupAction::HardLink) action = parts_.hardLink;
  if (remembered.action == CleanupAction::ShareSpace) action = parts_.shareSpace;
  action->setChecked(true);
}

// Lays out the keep-rule box, where exactly one rule button is checked at a time; the Below rule
// also has a Choose button and a label showing its folder.
void CleanupDialog::BuildRuleBox(QVBoxLayout& column) {
  const CleanupDialogWording& words = Words();
  auto* box = new QGroupBox(tr(words.ruleBox), this);
  auto* rows = new QVBoxLayout(box);
  auto* choices = new QButtonGroup(box);
  parts_.keepFirstFound = AddChoice(tr(words.firstFound), *choices, *rows, box);
  parts_.keepOldest = AddChoice(tr(words.oldest), *choices, *rows, box);
  parts_.oldestHint = new QLabel(tr(words.oldestHint), box);
  parts_.oldestHint->setWordWrap(true);
  parts_.oldestHint->setIndent(20);
  parts_.oldestHint->setToolTip(tr(words.oldestTip));
  parts_.keepOldest->setToolTip(tr(words.oldestTip));
  rows->addWidget(parts_.oldestHint);
  parts_.keepNewest = AddChoice(tr(words.newest), *choices, *rows, box);
  parts_.keepShortest = AddChoice(tr(words.shortest), *choices, *rows, box);
  parts_.keepNewest->setToolTip(tr(words.newestTip));
  parts_.keepShortest->setToolTip(tr(words.shortestTip));
  auto* belowRow = new QHBoxLayout;
  parts_.keepBelow = AddChoice(tr(words.below), *choices, *belowRow, box);
  parts_.keepBelow->setToolTip(tr(words.belowTip));
  parts_.chooseFolderButton = new QPushButton(tr("Choose..."), box);
  belowRow->addWidget(parts_.chooseFolderButton);
  belowRow->addStretch(1);
  rows->addLayout(belowRow);
  parts_.folderLabel = new QLabel(tr("(no folder chosen)"), box);
  parts_.folderLabel->setIndent(20);
  rows->addWidget(parts_.folderLabel);
  rows->addWidget(new QLabel(tr(words.belowNote), box));
  // The group reports every change twice, once for the button turned off and once for the one
  // turned on; handling only `on` runs OnRuleChanged once per change.
  connect(choices, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) OnRuleChanged();
  });
  connect(parts_.chooseFolderButton, &QPushButton::clicked, this, &CleanupDialog::ChooseFolder);
  column.addWidget(box);
}

void CleanupDialog::BuildActionBox(QVBoxLayout& column) {
  const CleanupDialogWording& words = Words();
  auto* box = new QGroupBox(tr(words.actionBox), this);
  auto* rows = new QVBoxLayout(box);
  auto* choices = new QButtonGroup(box);
  parts_.moveToTrash = AddChoice(tr("move them to the trash"), *choices, *rows, box);
  parts_.deleteCopies = AddChoice(tr("delete them"), *choices, *rows, box);
  parts_.hardLink = AddChoice(tr(words.hardLink), *choices, *rows, box);
  parts_.shareSpace = AddChoice(tr(words.shareSpace), *choices, *rows, box);
  parts_.shareSpace->setToolTip(
      tr("Every copy stays a file of its own; the file system stores their bytes once "
         "(Btrfs, XFS)"));
  parts_.sharingNote = new QLabel(box);
  parts_.sharingNote->setWordWrap(true);
  parts_.sharingNote->setIndent(20);
  parts_.sharingNote->hide();
  rows->addWidget(parts_.sharingNote);
  // An empty action note adds no label at all.
  if (*words.actionNote != '\0') {
    auto* note = new QLabel(tr(words.actionNote), box);
    note->setWordWrap(true);
    rows->addWidget(note);
  }
  // Same filtering as the rule box: only the newly checked action runs OnActionChanged.
  connect(choices, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
    if (on) OnActionChanged();
  });
  column.addWidget(box);
}

void CleanupDialog::BuildProtectedBox(QVBoxLayout& column) {
  auto* box = new QGroupBox(tr("Never touch copies in:"), this);
  auto* rows = new QVBoxLayout(box);
  parts_.protectedList = new QListWidget(box);
  parts_.protectedList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Sized for three text lines plus the frame on both sides and 8 pixels; with a 16-pixel line and
  // a 1-pixel frame that is 3*16 + 2 + 8 = 58 pixels.
  parts_.protectedList->setMaximumHeight(kProtectedRows *
                                             parts_.protectedList->fontMetrics().height() +
                                         2 * parts_.protectedList->frameWidth() + 8);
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
  // Remove is usable only while some folder is selected; calling it once now starts the button
  // disabled, as nothing is selected yet.
  const auto updateRemove = [this] {
    parts_.removeProtectedButton->setEnabled(!parts_.protectedList->selectedItems().isEmpty());
  };
  connect(parts_.protectedList, &QListWidget::itemSelectionChanged, this, updateRemove);
  updateRemove();
  column.addWidget(box);
}

void CleanupDialog::BuildPreview(QVBoxLayout& column) {
  const CleanupDialogWording& words = Words();
  column.addWidget(new QLabel(tr(words.previewLabel), this));
  // The tree view shows whichever of the two preview models the constructor made.
  parts_.preview = new QTreeView(this);
  // Every row as high as the first: a view of 100,000 groups lays out only what it shows.
  parts_.preview->setUniformRowHeights(true);
  if (ForFolders()) {
    parts_.preview->setModel(folderPreview_);
  } else {
    parts_.preview->setModel(preview_);
  }
  // Both previews have the same columns.
  parts_.preview->header()->setStretchLastSection(false);
  // The name column takes all spare width; the modified column is fixed at 150 pixels and the
  // state column is measured.
  parts_.preview->header()->setSectionResizeMode(TickedPreviewModel::kName, QHeaderView::Stretch);
  parts_.preview->header()->resizeSection(TickedPreviewModel::kModified, 150);
  parts_.preview->header()->resizeSection(TickedPreviewModel::kState, StateColumnWidth());
  column.addWidget(parts_.preview, 1);
  auto* row = new QHBoxLayout;
  parts_.keepCopyButton = new QPushButton(tr(words.keepButton), this);
  parts_.keepCopyButton->setToolTip(tr(words.keepHint));
  row->addWidget(parts_.keepCopyButton);
  parts_.tiesFirst = new QCheckBox(tr("Show ties first"), this);
  parts_.tiesFirst->setToolTip(
      tr("Puts first the groups where the rule found several copies alike, marked \"tie: kept by "
         "name\": check which copy stays there"));
  row->addWidget(parts_.tiesFirst);
  row->addStretch(1);
  column.addLayout(row);
  connect(parts_.tiesFirst, &QCheckBox::toggled, this, &CleanupDialog::OnTiesFirst);
  connect(parts_.keepCopyButton, &QPushButton::clicked, this, &CleanupDialog::KeepCurrentCopy);
  // The keep button depends on the current row; a model reset clears the current index, so it is
  // refreshed then too.
  connect(parts_.preview->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CleanupDialog::UpdateKeepButton);
  connect(parts_.preview->model(), &QAbstractItemModel::modelReset, this,
          &CleanupDialog::UpdateKeepButton);
  if (ForFolders()) {
    connect(folderPreview_, &FolderCleanupPreviewModel::SummaryChanged, this,
            &CleanupDialog::UpdateSummary);
  } else {
    connect(preview_, &CleanupPreviewModel::SummaryChanged, this, &CleanupDialog::UpdateSummary);
  }
}

// Wide enough for a group's count of copies and size: measuring every row would take long on a
// large preview. A longer text is cut short, and whole in its hint.
int CleanupDialog::StateColumnWidth() const {
  const QTreeView& view = *parts_.preview;
  // Focus-frame margin plus one pixel on each side of the text.
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
  // Measures a sample text made by the same formatter the model uses for its rows, so the width
  // follows the font and the wording.
  const QString widest = ForFolders()
                             ? FolderCleanupPreviewModel::SetCountText(88, 88, 1023 * 1024 + 1000)
                             : CleanupPreviewModel::GroupCountText(88, 88, 1023 * 1024 + 1000);
  return view.fontMetrics().horizontalAdvance(widest) + margins;
}

// FirstFound is the fallback when none of the other rule buttons is checked; Below carries
// `folder_`, which is empty until a folder is chosen.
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

// Folders give an empty plan here. When the probed sharing plan exists and the action is still
// ShareSpace, that plan is returned; otherwise it is the preview's plan.
CleanupPlan CleanupDialog::Plan() const {
  if (ForFolders()) return {};
  if (sharingPlan_ && Action() == CleanupAction::ShareSpace) return *sharingPlan_;
  return preview_->Plan();
}

const std::vector<std::string>& CleanupDialog::ProtectedFolderPaths() const {
  // A cancelled dialog returns the list it was given, so edits to the protected folders count only
  // on accept.
  return result() == QDialog::Accepted ? protectedFolders_ : givenFolders_;
}

TickedPreviewModel& CleanupDialog::Model() const {
  if (ForFolders()) return *folderPreview_;
  return *preview_;
}

// The protected lists are compared in order, so the same folders in a new order still count as a
// change; hand edits in the preview count through the model.
bool CleanupDialog::Changed() const {
  const KeepRule rule = Rule();
  return rule.kind != openedRule_.kind || rule.folder != openedRule_.folder ||
         Action() != openedAction_ || protectedFolders_ != givenFolders_ || Model().UserChanged();
}

// The size is always kept; the rule and action are filled in only when the dialog was accepted.
RememberedCleanup CleanupDialog::ToRemember() const {
  RememberedCleanup remembered;
  remembered.size = size();
  if (result() == QDialog::Accepted) {
    remembered.rule = Rule();
    remembered.action = Action();
  }
  return remembered;
}

void CleanupDialog::reject() {
  // Cancel, Escape and closing the window all come through here; if the user declines to discard,
  // the dialog stays open.
  if (Changed() && !AskToConfirm(this, tr("Discard your changes?"))) return;
  QDialog::reject();
}

// Once closed, the caller may change the index: the file-system check is done with it first.
void CleanupDialog::done(int result) {
  // Blocks until the background file-system check has finished.
  sharingCheck_->Wait();
  QDialog::done(result);
}

// The model is told about sharing first, so its rows can show it. The check starts only when
// sharing is chosen, and the note shows that it is still pending until it reports.
void CleanupDialog::OnActionChanged() {
  const bool sharing = Action() == CleanupAction::ShareSpace;
  Model().SetSharing(sharing);
  if (sharing) sharingCheck_->Start();
  ShowSharingNote();
  UpdateSummary();
}

// One line while the check is still pending, then one line per file system that cannot share. With
// no lines, for example for any other action, the label is hidden.
void CleanupDialog::ShowSharingNote() {
  QStringList lines;
  if (Action() == CleanupAction::ShareSpace) {
    if (!sharingCheck_->IsKnown()) {
      lines << tr("Asking the file systems whether they can share blocks...");
    }
    for (const FileSystemCannotShare& fileSystem : sharingCheck_->CannotShare()) {
      lines << tr("The file system of \"%1\" cannot share blocks between files: its copies "
                  "stay as they are.")
                   .arg(DisplayText(fileSystem.folder));
    }
  }
  parts_.sharingNote->setText(lines.join(u'\n'));
  parts_.sharingNote->setVisible(!lines.isEmpty());
}

// Of files, each copy is known by its file system; of folders, only whether any file system of
// the scan can share at all.
CleanupSummary CleanupDialog::SharingSummary() {
  // Until the check is known, or when every file system can share, the full summary stands.
  if (!sharingCheck_->IsKnown() || sharingCheck_->CannotShare().empty()) return summary_;
  if (ForFolders()) {
    // Folders have no per-copy device here: if no file system can share, the summary is emptied
    // (zero copies); otherwise it is kept whole.
    return sharingCheck_->NoneCan() ? CleanupSummary{} : summary_;
  }
  // A copy is left out only when it is on the same device as the copy kept in its group and that
  // device cannot share. For example, with the kept copy on device 5, which cannot share, a copy
  // on device 5 is left out, while one on device 7 is still counted.
  return preview_->SummaryLeavingOut([this](std::size_t group, std::size_t kept, std::size_t copy) {
    const DuplicateGroup& of = groups_[group];
    const std::uint64_t device = of.Identity(copy).device;
    return device == of.Identity(kept).device && sharingCheck_->CannotShareOn(device);
  });
}

void CleanupDialog::OnTiesFirst(bool first) {
  // Reordering the rows would lose which groups are open, so the open groups are noted before and
  // reopened after, up to `kOpenedGroups`.
  expanded_.Take(*parts_.preview, Model());
  Model().SetTiesFirst(first);
  expanded_.Restore(*parts_.preview, Model(), kOpenedGroups);
  UpdateKeepButton();
}

// The folder rule needs a folder: picking it without one asks for one at once.
void CleanupDialog::OnRuleChanged() {
  // If the user cancels the folder choice, ChooseFolder still replans; with Below and no folder,
  // nothing is planned, the summary shows no copies and Clean Up stays disabled.
  if (parts_.keepBelow->isChecked() && folder_.empty()) {
    ChooseFolder();
  } else {
    UpdatePlan();
  }
}

// The scan met every file by its real path, so a chosen folder is checked and resolved; `real`
// gets its real path. Empty when cancelled or refused, with a warning.
std::string CleanupDialog::ChooseUsableFolder(std::string& real) {
  // Returns the path as the user gave it, while `real` gets the resolved one; a resolution error
  // shows the system message in the warning.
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
    // The rule works on the resolved path, while the label shows that same path.
    folder_ = real;
    parts_.folderLabel->setText(DisplayText(folder_));
    // If Below is not checked yet, checking it replans through OnRuleChanged; otherwise the plan
    // is redone here. A cancelled choice also replans with whatever folder was set before.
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
  // Duplicates are caught only by the text as chosen: the same folder written two ways is listed
  // twice.
  if (chosen.empty() || std::find(protectedFolders_.begin(), protectedFolders_.end(), chosen) !=
                            protectedFolders_.end()) {
    return;
  }
  protectedFolders_.push_back(chosen);
  parts_.protectedList->addItem(FolderItem(chosen));
  UpdatePlan();
}

void CleanupDialog::RemoveProtectedFolders() {
  // Walks from the last row to the first, so that erasing a row never shifts a row not yet
  // visited; the list rows and `protectedFolders_` stay index for index. With rows 1 and 3
  // selected, row 3 goes first, then row 1.
  for (int row = parts_.protectedList->count(); row-- > 0;) {
    if (!parts_.protectedList->item(row)->isSelected()) continue;
    delete parts_.protectedList->takeItem(row);
    protectedFolders_.erase(protectedFolders_.begin() + row);
  }
  UpdatePlan();
}

void CleanupDialog::KeepCurrentCopy() {
  if (ForFolders()) {
    // The model decides what keeping the current row means; the button is refreshed afterwards,
    // since the same row may no longer be keepable.
    folderPreview_->KeepCopy(parts_.preview->currentIndex());
  } else {
    preview_->KeepCopy(parts_.preview->currentIndex());
  }
  UpdateKeepButton();
}

// A large index is planned a slice at a time, so that the dialog answers at once; a small one
// is planned whole before the dialog shows. The preview keeps what the user changed by hand.
void CleanupDialog::UpdatePlan() {
  // Stops any pending slice, so that an older plan does not keep adding groups after the preview
  // is cleared.
  planTimer_.stop();
  expanded_.Take(*parts_.preview, Model());
  // Rebuilt from the list on every plan, so each slice and the later probe use the folders as they
  // are now.
  protection_ = ProtectedFolders(protectedFolders_);
  const KeepRule rule = Rule();
  if (ForFolders()) {
    // Sets are few beside the copies they hold: they are planned whole.
    if (rule.kind == KeepRule::Kind::Below && rule.folder.empty()) {
      folderPreview_->Clear();
    } else {
      folderPreview_->Fill(rule, protection_);
    }
    expanded_.Restore(*parts_.preview, *folderPreview_, kOpenedGroups);
    UpdateSummary();
    return;
  }
  preview_->Clear();
  // With Below and no folder, starting at the group count leaves no group for AddGroups; otherwise
  // planning starts at group 0.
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
  // Open groups are restored only once the whole preview is in place.
  if (!Planning()) expanded_.Restore(*parts_.preview, *preview_, kOpenedGroups);
  // Restarting the zero-interval timer queues the next slice behind pending events.
  if (Planning()) planTimer_.start();
  UpdateSummary();
}

void CleanupDialog::UpdateSummary() {
  // The unfiltered summary is kept in `summary_`: accept and Confirm use it, while the label may
  // show the sharing-filtered one.
  summary_ = ForFolders() ? folderPreview_->Summary() : preview_->Summary();
  // Sharing promises only what the file systems can share.
  const CleanupSummary shown = Action() == CleanupAction::ShareSpace ? SharingSummary() : summary_;
  // This message covers the case where the plan has copies but none of them can share.
  if (shown.copies == 0 && summary_.copies > 0) {
    parts_.summaryLabel->setText(
        tr("No copy here can share its blocks: its file system cannot share blocks between "
           "files"));
  } else {
    parts_.summaryLabel->setText(ForFolders() ? FolderCleanupSummaryText(shown, Action())
                                              : CleanupSummaryText(shown, Action()));
  }
  // Nothing goes before the user can see all that goes.
  parts_.cleanUpButton->setEnabled(shown.copies > 0 && !Planning());
}

void CleanupDialog::UpdateKeepButton() {
  const QModelIndex current = parts_.preview->currentIndex();
  parts_.keepCopyButton->setEnabled(ForFolders() ? folderPreview_->CanKeep(current)
                                                 : preview_->CanKeep(current));
}

void CleanupDialog::accept() {
  // Enter on the default button lands here too, so a plan with no copies or one still being built
  // is ignored.
  if (summary_.copies == 0 || Planning()) return;
  if (Action() != CleanupAction::ShareSpace) {
    if (Confirm(summary_)) QDialog::accept();
    return;
  }
  // An empty probed plan, or a declined question, leaves the dialog open, and `sharingPlan_` stays
  // unset.
  CleanupPlan plan = ProbeSharingPlan();
  // Of folders, the summary stays in folders: the copies that cannot share were told of.
  if (plan.groups.empty() || !Confirm(ForFolders() ? summary_ : SummarizePlan(groups_, plan))) {
    return;
  }
  // Stored only on accept, so `Plan()` returns the probed plan rather than the preview's.
  sharingPlan_ = std::move(plan);
  QDialog::accept();
}

// The probe opens files, which may wait on a slow disk: the window keeps answering meanwhile.
CleanupPlan CleanupDialog::ProbeSharingPlan() {
  SharingProbe probe;
  {
    // The folders' plan is made on the worker too: it reads the whole index.
    const CleanupPlan plan = ForFolders() ? CleanupPlan{} : preview_->Plan();
    const FolderCleanupChoice folders = ForFolders() ? FolderChoice() : FolderCleanupChoice{};
    QEventLoop loop;
    // Disabled while the probe runs, so the choices it was given cannot change underneath it.
    setEnabled(false);
    std::jthread worker([&] {
      probe = ProbeSharing(groups_, ForFolders() ? PlanFolderCleanup(groups_, folders.sets,
                                                                     folders.keeps, protection_)
                                                 : plan);
      // Queued to the window's thread, so the quit waits for `loop.exec()` to run even if the
      // worker finishes first.
      QMetaObject::invokeMethod(
          &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // At the end of the block the jthread joins the worker, which has already finished its work;
    // `probe` lives outside the block so the result outlasts it.
    setEnabled(true);
  }
  // Each file system that cannot share gets its own paragraph, plus a closing line when nothing at
  // all is left to share.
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
  // Folders use their own wording; files name copies and groups, for example "3 copies in 1
  // group".
  if (ForFolders()) return AskToConfirm(this, FolderCleanupQuestion(summary, Action()));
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
