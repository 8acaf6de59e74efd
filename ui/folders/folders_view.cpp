/*
 * Runs the Folders view. It has two report lists in the listing area: copy sets above, and below
 * them the folders of the one selected set. Both lists are visible only while this view is
 * switched on. The view owns the sets vector that both models point into, so every path that
 * replaces or clears that vector also resets both models, through LetGo or FillLists. Sets arrive
 * ready from a run, or are worked out from the engine when the view is shown while stale. The
 * lower list's menu and keys open, copy, trash, delete or hard-link the selected folders, but one
 * folder of the set always stays; Clean Up hands every set to the clean-up controller.
 */
#include "ui/folders/folders_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/cleanup/protected_folders.h"
#include "ui/cleanup/cleanup_controller.h"
#include "ui/cleanup/removal_question.h"
#include "ui/files/copy_places.h"
#include "ui/folders/folder_list_model.h"
#include "ui/folders/folder_set_list_model.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"
#include "ui/widgets/keyboard_menu.h"
#include "ui/widgets/list_keys.h"
#include "ui/widgets/report_list.h"
#include "ui/window/list_file.h"

namespace corvane {

namespace {

// Room in a cell beside its text, for the style's margins and the grid.
constexpr int kNoteMargins = 16;

}  // namespace

FoldersView::FoldersView(ResultViewFrame frame, QObject* parent)
    : ResultView(parent), frame_(std::move(frame)) {
  BuildLists();
  BuildMenus();
}

// In the places of the Files view's lists, shown one pair at a time, so that the Files view stays
// exactly as it is.
void FoldersView::BuildLists() {
  // Both lists start hidden, and SetShown shows or hides them together.
  setRows_ = new FolderSetListModel(this);
  parts_.folderSetList = MakeReportList(setRows_, {200, 60, 70, 55}, frame_.listArea);
  parts_.folderSetList->hide();
  // The selection in the set list decides what the folder list holds.
  connect(parts_.folderSetList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FoldersView::OnSetSelectionChanged);
  folderRows_ = new FolderListModel(this);
  parts_.folderList = MakeReportList(folderRows_, {200, 130, 130}, frame_.listArea);
  parts_.folderList->setFixedHeight(kLowerListHeight);
  parts_.folderList->setTextElideMode(Qt::ElideMiddle);
  // The note is read whole: its column is as wide as its text.
  QHeaderView* header = parts_.folderList->horizontalHeader();
  // The note column becomes as wide as the note text plus margin room (a 180-pixel text gives
  // 196), but it never narrows below its starting width.
  const int noteWidth =
      parts_.folderList->fontMetrics().horizontalAdvance(LeftOutNote()) + kNoteMargins;
  header->resizeSection(FolderListModel::kNote,
                        std::max(header->sectionSize(FolderListModel::kNote), noteWidth));
  parts_.folderList->hide();
  // Folder selection changes go straight out as SelectionChanged, so the window can recheck which
  // commands apply.
  connect(parts_.folderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FoldersView::SelectionChanged);
}

void FoldersView::BuildMenus() {
  parts_.folderMenu = new QMenu(parts_.folderList);
  parts_.openFolderOfSetAction =
      parts_.folderMenu->addAction(tr("Open Folder"), this, [this] { OpenFolderOfRow(menuRow_); });
  parts_.copyFolderPathAction =
      parts_.folderMenu->addAction(tr("Copy Path"), this, &FoldersView::CopySelectedFolderPaths);
  parts_.moveFoldersToTrashAction = parts_.folderMenu->addAction(
      tr("Move to Trash"), this, [this] { CleanUpSelectedFolders(CleanupAction::MoveToTrash); });
  parts_.linkFoldersAction =
      parts_.folderMenu->addAction(tr("Replace by Hard Links"), this,
                                   [this] { CleanUpSelectedFolders(CleanupAction::HardLink); });
  parts_.folderList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.folderList, &QWidget::customContextMenuRequested, this,
          &FoldersView::OpenFolderMenu);
  new KeyboardMenu(parts_.folderList, [this](const QPoint& place) { OpenFolderMenu(place); });
  // As for copies: Delete to the trash, Shift+Delete for good; Return opens the folder.
  auto* keys = new ListKeys(parts_.folderList);
  // The keys, unlike the menu actions, are never disabled, so each one checks RemovalAllowed
  // itself.
  keys->On(QKeyCombination(Qt::Key_Delete), [this] {
    if (RemovalAllowed()) CleanUpSelectedFolders(CleanupAction::MoveToTrash);
  });
  keys->On(QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), [this] {
    // Shift+Delete goes through DeleteSelected, where the user's answer can still turn the
    // deletion into space sharing.
    if (RemovalAllowed()) DeleteSelected();
  });
  const auto openCurrent = [this] { OpenFolderOfRow(parts_.folderList->currentIndex().row()); };
  keys->On(QKeyCombination(Qt::Key_Return), openCurrent);
  keys->On(QKeyCombination(Qt::Key_Enter), openCurrent);
  connect(parts_.folderList, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& folder) { OpenFolderOfRow(folder.row()); });

  const auto openListMenu = [this](const QPoint& place) {
    // The set list's menu belongs to the window, so the point is mapped from the viewport to
    // global coordinates and sent on.
    emit ListMenuRequested(parts_.folderSetList->viewport()->mapToGlobal(place));
  };
  parts_.folderSetList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.folderSetList, &QWidget::customContextMenuRequested, this, openListMenu);
  new KeyboardMenu(parts_.folderSetList, openListMenu);
}

QWidget* FoldersView::UpperList() const { return parts_.folderSetList; }

QWidget* FoldersView::LowerList() const { return parts_.folderList; }

QString FoldersView::SwitchCaption() const { return tr("Folders"); }

QString FoldersView::SwitchHint() const {
  return tr(
      "Show whole folders that are copies of one another:\n"
      "folders that hold the same files at every depth.");
}

QString FoldersView::CleanUpHint() const {
  return tr(
      "Keeps one folder in every set, by a rule of your choice, and moves the copies\n"
      "in the others to the trash, deletes them or replaces them by hard links.");
}

QString FoldersView::StoppedNote() const {
  return tr("Scan stopped: folders are compared only once a scan runs to its end.");
}

QString FoldersView::DeleteHint() const {
  return tr("Delete the copies in the selected folders, then the folders left empty");
}

void FoldersView::SetShown(bool shown) {
  shown_ = shown;
  if (shown && stale_) {
    // Working the sets out can take a while, so a wait cursor covers it and is restored before the
    // lists are shown.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // As after the run: a stopped run's folders are not all walked.
    if (!frame_.engine.StopRequested()) {
      sets_ = FolderSetsToShow(frame_.engine.Groups(), frame_.engine.Folders());
    }
    stale_ = false;
    FillLists();
    QGuiApplication::restoreOverrideCursor();
  }
  parts_.folderSetList->setVisible(shown);
  parts_.folderList->setVisible(shown);
}

// The commands on files have no folder to act on here; one folder of a set must stay.
ViewSelection FoldersView::Selection() const {
  const FolderCopySet* set = folderRows_->Set();
  const int selected = SelectedRowCount(*parts_.folderList);
  // Selected folders count as removable only while at least one folder of the shown set is
  // unselected: 2 of 3 selected gives 2, and 3 of 3 gives 0.
  const bool removable = set != nullptr && selected < static_cast<int>(set->folders.size());
  return {
      .removable = removable ? selected : 0,
      .contentAtHand = false,
      .rows = static_cast<int>(sets_.size()),
  };
}

void FoldersView::OpenFolderMenu(const QPoint& place) {
  const QModelIndex clicked = parts_.folderList->indexAt(place);
  // A click on empty space gives -1, which disables Open Folder.
  menuRow_ = clicked.isValid() ? clicked.row() : -1;
  parts_.openFolderOfSetAction->setEnabled(!IndexBusy() && menuRow_ >= 0);
  parts_.copyFolderPathAction->setEnabled(!IndexBusy() && SelectedRowCount(*parts_.folderList) > 0);
  parts_.moveFoldersToTrashAction->setEnabled(RemovalAllowed());
  parts_.linkFoldersAction->setEnabled(RemovalAllowed());
  parts_.folderMenu->popup(parts_.folderList->viewport()->mapToGlobal(place));
}

void FoldersView::OnSetSelectionChanged() {
  const QItemSelection selection = parts_.folderSetList->selectionModel()->selection();
  // Only a selection that is one range one row high names a set; several rows, or none, empty the
  // folder list.
  const FolderCopySet* set = selection.size() == 1 && selection.front().height() == 1
                                 ? setRows_->SetAt(selection.front().top())
                                 : nullptr;
  if (set == nullptr) {
    folderRows_->Clear();
  } else if (folderRows_->Set() != set) {
    folderRows_->Fill(*set);
  }
  // The signal goes out in every case, since the folder selection changed with the list or its
  // emptying.
  emit SelectionChanged();
}

void FoldersView::FillLists() {
  // The folder list is cleared first because the set it shows lives in sets_.
  folderRows_->Clear();
  setRows_->Fill(sets_);
}

void FoldersView::LetGo() {
  // Only the models' pointers are dropped here; sets_ itself is left untouched.
  folderRows_->Clear();
  setRows_->Clear();
}

void FoldersView::Forget() {
  LetGo();
  sets_.clear();
  stale_ = false;
}

void FoldersView::MarkStale() {
  LetGo();
  sets_.clear();
  stale_ = true;
  // If the view is shown, the sets are worked out at once instead of at the next switch.
  if (shown_) SetShown(true);
}

// Without a column to sort by, the models give back the found order.
void FoldersView::ShowFoundOrder() {
  for (QTableView* list : {parts_.folderSetList, parts_.folderList}) {
    list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

void FoldersView::ShowResults(FoundResults& found) {
  // A result without folder sets marks the view stale: the sets are worked out from the engine
  // when the view is next shown, or at once if it is shown now.
  if (!found.folderSets) {
    MarkStale();
    return;
  }
  sets_ = std::move(*found.folderSets);
  stale_ = false;
  FillLists();
}

void FoldersView::FitColumns() {
  for (QTableView* list : {parts_.folderSetList, parts_.folderList}) {
    // Room is left for a vertical scroll bar when the first column is fitted.
    const int scrollBarWidth =
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    FitFirstColumn(*list, *list->horizontalHeader(), scrollBarWidth);
  }
}

void FoldersView::OpenFolderOfRow(int row) {
  // Rows out of range, or a list with no set shown, do nothing.
  if (IndexBusy() || folderRows_->Set() == nullptr || row < 0 || row >= folderRows_->rowCount()) {
    return;
  }
  const std::string& path = folderRows_->FolderAt(row).path;
  // If the folder does not open, an error names its path.
  if (!frame_.setup.openFolder(FolderPathUrl(path))) {
    ShowErrorReport(frame_.window, FolderNotOpenedText(path));
  }
}

void FoldersView::CopySelectedFolderPaths() {
  if (IndexBusy() || folderRows_->Set() == nullptr) return;
  std::vector<std::string> paths;
  for (const int row : SelectedRows(*parts_.folderList)) {
    paths.push_back(folderRows_->FolderAt(row).path);
  }
  if (paths.empty()) return;
  auto folders = std::make_unique<QMimeData>();
  // The plain text holds one path per line, and text/uri-list holds the same paths as a URI list.
  folders->setText(PathLines(paths));
  folders->setData(QStringLiteral("text/uri-list"), PathUriList(paths));
  QGuiApplication::clipboard()->setMimeData(folders.release());  // the clipboard owns it
}

void FoldersView::SaveList() {
  if (IndexBusy() || sets_.empty()) return;
  const std::optional<ListFile> file = frame_.setup.chooseListFile(frame_.window);
  // Busy and empty are checked again because the file dialog ran the event loop.
  if (!file || IndexBusy() || sets_.empty()) return;
  if (const std::optional<QString> reason = SaveFolderSets(sets_, *file)) {
    ShowErrorReport(frame_.window,
                    tr("The list could not be saved to \"%1\": %2").arg(file->path, *reason));
  }
}

void FoldersView::CleanUp() {
  if (IndexBusy() || sets_.empty()) return;
  // The callback lets the controller check, when it comes to act, that the index is idle, the view
  // is shown and sets remain.
  frame_.cleanup.CleanUpFolderSets(sets_,
                                   [this] { return !IndexBusy() && shown_ && !sets_.empty(); });
}

void FoldersView::DeleteSelected() { CleanUpSelectedFolders(CleanupAction::Delete); }

void FoldersView::CleanUpSelectedFolders(CleanupAction action) {
  const FolderCopySet* set = folderRows_->Set();
  if (IndexBusy() || !shown_ || set == nullptr) return;
  // chosen is kept by place in the set, not by row, so sorting the folder list does not change
  // which folders are meant.
  std::vector<bool> chosen(set->folders.size(), false);
  for (const int row : SelectedRows(*parts_.folderList)) {
    chosen[static_cast<std::size_t>(folderRows_->ItemAt(row))] = true;
  }
  // The first unselected folder stays. Nothing happens when every folder, or none, is selected.
  const auto kept = std::find(chosen.begin(), chosen.end(), false);
  if (kept == chosen.end() || std::find(chosen.begin(), chosen.end(), true) == chosen.end()) {
    return;
  }
  // The folder that stays first, then those that go: the plan acts only on these. A folder that
  // Clean Up never touches is not touched here either.
  std::vector<std::string> protectedFolders = frame_.setup.recallProtectedFolders();
  const ProtectedFolders protection(protectedFolders);
  FolderCopySet toClean{.folders = {set->folders[static_cast<std::size_t>(kept - chosen.begin())]},
                        .name = set->name,
                        .sameNames = set->sameNames};
  QStringList held;
  for (std::size_t folder = 0; folder < chosen.size(); ++folder) {
    if (!chosen[folder]) continue;
    // A selected folder inside a protected folder leaves the plan and is listed for the user
    // instead.
    if (protection.Hold(set->folders[folder].path)) {
      held << DisplayText(set->folders[folder].path);
    } else {
      toClean.folders.push_back(set->folders[folder]);
    }
  }
  const QString heldText =
      tr("These folders lie in a folder never touched (\"Never touch copies in:\" of Clean Up) "
         "and are left alone:") +
      u'\n' + held.join(u'\n');
  // The kept folder always sits in toClean, so fewer than two means every selected folder was
  // held; the user only sees why nothing happens.
  if (toClean.folders.size() < 2) {
    ShowWarning(frame_.window, heldText);
    return;
  }
  const QString keptPath = DisplayText(toClean.folders.front().path);
  QString question = SelectedFoldersQuestion(action, keptPath);
  if (!held.isEmpty()) question += QStringLiteral("\n\n") + heldText;
  // Delete asks a three-way question: yes keeps Delete, and the sharing answer switches the action
  // to ShareSpace.
  if (action == CleanupAction::Delete) {
    const DeleteAnswer answer =
        AskDeleteOrShare(frame_.window, question, SelectedFoldersShareHint(keptPath));
    if (answer == DeleteAnswer::No) return;
    if (answer == DeleteAnswer::ShareBlocks) action = CleanupAction::ShareSpace;
  } else if (!AskToConfirm(frame_.window, question)) {
    return;
  }
  // The question ran the event loop: the lists must still show what was chosen.
  if (IndexBusy() || !shown_ || folderRows_->Set() != set) return;
  // The plan is one set whose kept folder is at place 0, put first above; the protected list moves
  // on with it.
  frame_.cleanup.CleanUpFolders({std::move(toClean)}, {std::size_t{0}}, action,
                                std::move(protectedFolders));
}

}  // namespace corvane
