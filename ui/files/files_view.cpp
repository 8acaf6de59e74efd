#include "ui/files/files_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <memory>
#include <utility>

#include "engine/platform/trash.h"
#include "ui/cleanup/cleanup_controller.h"
#include "ui/cleanup/removal_question.h"
#include "ui/content/file_content_window.h"
#include "ui/files/copy_places.h"
#include "ui/files/group_list_model.h"
#include "ui/files/location_list_model.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"
#include "ui/widgets/keyboard_menu.h"
#include "ui/widgets/list_keys.h"
#include "ui/widgets/report_list.h"

namespace corvane {

FilesView::FilesView(ResultViewFrame frame, QObject* parent)
    : ResultView(parent), frame_(std::move(frame)) {
  BuildLists();
  BuildMenus();
}

void FilesView::BuildLists() {
  groupRows_ = new GroupListModel(this);
  parts_.groupList = MakeReportList(groupRows_, {200, 70, 50}, frame_.listArea);
  connect(parts_.groupList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FilesView::OnGroupSelectionChanged);
  locationRows_ = new LocationListModel(this);
  parts_.locationList = MakeReportList(locationRows_, {200, 130, 130}, frame_.listArea);
  parts_.locationList->setFixedHeight(kLowerListHeight);
  // The ends of a path tell most: its top folders and the folder that holds the copy.
  parts_.locationList->setTextElideMode(Qt::ElideMiddle);
  connect(parts_.locationList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FilesView::SelectionChanged);
}

void FilesView::BuildMenus() {
  parts_.locationMenu = new QMenu(parts_.locationList);
  parts_.showCopyContentAction = parts_.locationMenu->addAction(
      tr("Show Content"), this, [this] { ShowCopyContent(menuRow_); });
  parts_.openFolderAction = parts_.locationMenu->addAction(
      tr("Open Containing Folder"), this, [this] { OpenContainingFolder(menuRow_); });
  parts_.copyPathAction =
      parts_.locationMenu->addAction(tr("Copy Path"), this, &FilesView::CopySelectedPaths);
  parts_.moveToTrashAction = parts_.locationMenu->addAction(tr("Move to Trash"), this,
                                                            &FilesView::MoveSelectedCopiesToTrash);
  parts_.locationList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.locationList, &QWidget::customContextMenuRequested, this,
          &FilesView::OpenLocationMenu);
  new KeyboardMenu(parts_.locationList, [this](const QPoint& place) { OpenLocationMenu(place); });
  // Delete asks to move the selected copies to the trash, Shift+Delete to delete them, as a file
  // manager does; Return and a double click show a copy's content.
  auto* keys = new ListKeys(parts_.locationList);
  keys->On(QKeyCombination(Qt::Key_Delete), [this] {
    if (RemovalAllowed()) MoveSelectedCopiesToTrash();
  });
  keys->On(QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), [this] {
    if (RemovalAllowed()) DeleteSelected();
  });
  const auto showCurrent = [this] { ShowCopyContent(parts_.locationList->currentIndex().row()); };
  keys->On(QKeyCombination(Qt::Key_Return), showCurrent);
  keys->On(QKeyCombination(Qt::Key_Enter), showCurrent);
  connect(parts_.locationList, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& copy) { ShowCopyContent(copy.row()); });

  const auto openListMenu = [this](const QPoint& place) {
    emit ListMenuRequested(parts_.groupList->viewport()->mapToGlobal(place));
  };
  parts_.groupList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(parts_.groupList, &QWidget::customContextMenuRequested, this, openListMenu);
  new KeyboardMenu(parts_.groupList, openListMenu);
}

QWidget* FilesView::UpperList() const { return parts_.groupList; }

QWidget* FilesView::LowerList() const { return parts_.locationList; }

QString FilesView::SwitchCaption() const { return tr("Files"); }

QString FilesView::SwitchHint() const {
  return tr("Show the groups of files that are copies of one another.");
}

QString FilesView::CleanUpHint() const {
  return tr(
      "Keeps one copy in every group, by a rule of your choice,\n"
      "and moves the others to the trash, deletes them or replaces them by hard links.");
}

QString FilesView::StoppedNote() const {
  return tr("Scan stopped: the groups found so far. Start a new scan to find them all.");
}

QString FilesView::DeleteHint() const { return tr("Delete the selected files"); }

void FilesView::SetShown(bool shown) {
  shown_ = shown;
  parts_.groupList->setVisible(shown);
  parts_.locationList->setVisible(shown);
}

ViewSelection FilesView::Selection() const {
  return {
      .removable = SelectedRowCount(*parts_.locationList),
      .contentAtHand = parts_.groupList->selectionModel()->hasSelection(),
      .rows = groupRows_->rowCount(),
  };
}

// `place` is in the list's viewport, as the list reports it.
void FilesView::OpenLocationMenu(const QPoint& place) {
  const QModelIndex clicked = parts_.locationList->indexAt(place);
  menuRow_ = clicked.isValid() ? clicked.row() : -1;
  const bool onCopy = !IndexBusy() && menuRow_ >= 0;
  parts_.showCopyContentAction->setEnabled(onCopy);
  parts_.openFolderAction->setEnabled(onCopy);
  parts_.copyPathAction->setEnabled(!IndexBusy() && SelectedRowCount(*parts_.locationList) > 0);
  parts_.moveToTrashAction->setEnabled(RemovalAllowed());
  parts_.locationMenu->popup(parts_.locationList->viewport()->mapToGlobal(place));
}

// The location list shows the copies of the one selected group. While several group rows are
// selected it stays empty: its rows carry only folders, and copies of a group other than the
// one a click last chose must never stand there to be picked for deletion.
void FilesView::OnGroupSelectionChanged() {
  if (updatingLists_) return;
  const std::optional<int> row = SoleSelectedGroupRow();
  if (!row) {
    locationRows_->Clear();
  } else if (const std::size_t group = GroupOfRow(*row);
             locationRows_->GroupIndex() != static_cast<int>(group)) {
    locationRows_->Fill(frame_.engine.Groups()[group], static_cast<int>(group));
  }
  emit SelectionChanged();
}

// From the selection's ranges of whole rows rather than row by row: a selection may hold all
// of a hundred thousand groups.
std::optional<int> FilesView::FirstSelectedGroupRow() const {
  std::optional<int> first;
  for (const QItemSelectionRange& range : parts_.groupList->selectionModel()->selection()) {
    if (!first || range.top() < *first) first = range.top();
  }
  return first;
}

std::optional<int> FilesView::SoleSelectedGroupRow() const {
  const QItemSelection selection = parts_.groupList->selectionModel()->selection();
  if (selection.size() != 1 || selection.front().height() != 1) return std::nullopt;
  return selection.front().top();
}

std::size_t FilesView::GroupOfRow(int row) const {
  return static_cast<std::size_t>(groupRows_->ItemAt(row));
}

std::vector<int> FilesView::SelectedLocations() const {
  std::vector<int> locations;
  for (const int row : SelectedRows(*parts_.locationList)) {
    locations.push_back(static_cast<int>(locationRows_->LocationAt(row)));
  }
  return locations;
}

void FilesView::LetGo() {
  locationRows_->Clear();
  groupRows_->Clear();
}

// Without a column to sort by, the models give back the found order.
void FilesView::ShowFoundOrder() {
  for (QTableView* list : {parts_.groupList, parts_.locationList}) {
    list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

void FilesView::ShowResults(FoundResults& /*found*/) { FillList(); }

void FilesView::FillList() {
  locationRows_->Clear();
  // The names of one group's copies may differ only under the any-name rule.
  locationRows_->ShowFullPaths(frame_.engine.Groups().AnyName());
  groupRows_->Fill(frame_.engine.Groups());
}

void FilesView::FitColumns() {
  for (QTableView* list : {parts_.groupList, parts_.locationList}) {
    const int scrollBarWidth =
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    FitFirstColumn(*list, *list->horizontalHeader(), scrollBarWidth);
  }
}

// The location list holds copies only while one group is selected, so a location selected there
// is a copy of that group.
void FilesView::ShowContent() {
  const std::optional<int> row = FirstSelectedGroupRow();
  if (IndexBusy() || !row) return;
  const std::vector<int> locations = SelectedLocations();
  const DuplicateGroup* group = locationRows_->Group();
  if (locations.size() == 1 && group != nullptr) {
    OpenInContentWindow(group->FullPath(static_cast<std::size_t>(locations.front())));
    return;
  }
  OpenInContentWindow(frame_.engine.Groups()[GroupOfRow(*row)].FullPath(0));
}

void FilesView::OpenInContentWindow(const std::string& path) {
  FileContentWindow window(frame_.window);
  if (const std::optional<QString> error = window.OpenFile(path)) {
    ShowErrorReport(frame_.window, *error);
    return;
  }
  window.exec();
}

void FilesView::ShowCopyContent(int row) {
  const DuplicateGroup* group = locationRows_->Group();
  if (IndexBusy() || group == nullptr || row < 0 || row >= locationRows_->rowCount()) return;
  OpenInContentWindow(group->FullPath(locationRows_->LocationAt(row)));
}

void FilesView::OpenContainingFolder(int row) {
  const DuplicateGroup* group = locationRows_->Group();
  if (IndexBusy() || group == nullptr || row < 0 || row >= locationRows_->rowCount()) return;
  const std::size_t location = locationRows_->LocationAt(row);
  const QUrl folder = FolderUrl(*group, static_cast<int>(location));
  if (!frame_.setup.openFolder(folder)) {
    ShowErrorReport(frame_.window, FolderNotOpenedText(std::string(group->Folder(location))));
  }
}

// As lines of text, and as file URLs that a file manager can paste.
void FilesView::CopySelectedPaths() {
  const DuplicateGroup* group = locationRows_->Group();
  const std::vector<int> locations = SelectedLocations();
  if (IndexBusy() || group == nullptr || locations.empty()) return;
  auto copies = std::make_unique<QMimeData>();
  copies->setText(CopyPathLines(*group, locations));
  copies->setData(QStringLiteral("text/uri-list"), CopyUriList(*group, locations));
  QGuiApplication::clipboard()->setMimeData(copies.release());  // the clipboard owns it
}

void FilesView::SaveList() {
  if (IndexBusy() || groupRows_->rowCount() == 0) return;
  const std::optional<ListFile> file = frame_.setup.chooseListFile(frame_.window);
  // The dialog ran the event loop: the desktop session's end may have freed the groups.
  if (!file || IndexBusy() || groupRows_->rowCount() == 0) return;
  if (const std::optional<QString> reason = SaveGroups(frame_.engine.Groups(), *file)) {
    ShowErrorReport(frame_.window,
                    tr("The list could not be saved to \"%1\": %2").arg(file->path, *reason));
  }
}

void FilesView::CleanUp() {
  if (IndexBusy() || groupRows_->rowCount() == 0) return;
  frame_.cleanup.CleanUpGroups([this] { return !IndexBusy() && groupRows_->rowCount() > 0; });
}

void FilesView::DeleteSelected() { RemoveSelectedCopies(RemovalAction::Delete); }

void FilesView::MoveSelectedCopiesToTrash() { RemoveSelectedCopies(RemovalAction::MoveToTrash); }

void FilesView::RemoveSelectedCopies(RemovalAction action) {
  const std::optional<int> groupRow = SoleSelectedGroupRow();
  // The location rows must be the copies of the group the deletion works on.
  if (IndexBusy() || !groupRow ||
      locationRows_->GroupIndex() != static_cast<int>(GroupOfRow(*groupRow))) {
    return;
  }
  const std::size_t groupIndex = GroupOfRow(*groupRow);
  std::vector<std::size_t> chosen;
  for (const int location : SelectedLocations()) {
    chosen.push_back(static_cast<std::size_t>(location));
  }
  if (chosen.empty()) return;
  DuplicateIndex& groups = frame_.engine.Groups();

  // With every copy chosen the removal refuses at once, so there is nothing to confirm.
  const bool everyCopyChosen = chosen.size() == groups[groupIndex].LocationCount();
  DeleteAnswer answer = DeleteAnswer::Delete;
  if (!everyCopyChosen) {
    if (action == RemovalAction::Delete) {
      answer = AskDeleteOrShare(frame_.window);
    } else if (!ConfirmRemoval(frame_.window, action)) {
      answer = DeleteAnswer::No;
    }
  }
  if (answer == DeleteAnswer::No) return;
  // The question ran the event loop: the lists must still show what was chosen (the desktop
  // session's end, for one, may have freed the groups meanwhile).
  if (IndexBusy() || SoleSelectedGroupRow() != groupRow ||
      locationRows_->GroupIndex() != static_cast<int>(groupIndex)) {
    return;
  }
  if (answer == DeleteAnswer::ShareBlocks) {
    frame_.cleanup.ShareCopies(groupIndex, std::move(chosen));
    return;
  }

  GroupDropHooks dropHooks;
  dropHooks.aboutToDrop = [&](std::size_t) {
    updatingLists_ = true;
    locationRows_->Clear();
    groupRows_->BeginDropGroup(static_cast<int>(groupIndex));
  };
  dropHooks.dropped = [&] { groupRows_->EndDropGroup(); };
  const RemovalResult result = [&] {
    if (action == RemovalAction::Delete) return RemoveCopies(groups, groupIndex, chosen, dropHooks);
    platform::Trash trash;
    return RemoveCopies(groups, groupIndex, chosen, trash, dropHooks);
  }();
  // Nothing runs the event loop until the views hear of the change.
  if (result.outcome != RemovalOutcome::Refused) {
    updatingLists_ = true;
    locationRows_->Clear();
    if (result.outcome != RemovalOutcome::Dropped) {
      locationRows_->Fill(groups[groupIndex], static_cast<int>(groupIndex));
      groupRows_->RowChanged(*groupRow);
    }
    updatingLists_ = false;
    OnGroupSelectionChanged();
    emit IndexChanged();
  }
  ShowRemovalOutcome(result, action);
}

void FilesView::ShowRemovalOutcome(const RemovalResult& result, RemovalAction action) {
  if (result.outcome == RemovalOutcome::Refused) {
    ShowWarning(frame_.window, RefusalText(result.refusal, action));
  } else if (!result.notDeleted.empty()) {
    ShowWarning(frame_.window, action == RemovalAction::MoveToTrash
                                   ? NotTrashedText(result.notDeleted)
                                   : NotDeletedText(result.notDeleted));
  }
}

}  // namespace corvane
