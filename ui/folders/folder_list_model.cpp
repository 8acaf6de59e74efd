/*
 * Supplies the folders of one copy set to a sortable table in the Folders view. Fill points the
 * model at a set it does not own and Clear drops it; both run inside a model reset and reapply the
 * current sort through ApplySort. Rows reach the set's folders through ItemAt, so data and the
 * view read FolderAt(row) and never the row number as an index. Cells show the path, the
 * modification time and a note on folders that hold files the scan left out, and SortBy gives the
 * base class one comparison per column.
 */
#include "ui/folders/folder_list_model.h"

#include <tuple>
#include <vector>

#include "ui/widgets/created_text.h"
#include "ui/widgets/display_text.h"

namespace corvane {

namespace {

QString ModifiedText(const CopyFolder& folder) {
  // A FileTime equal to its default value gives an empty cell instead of a converted time.
  if (folder.modified == FileTime{}) return {};
  return CreatedText(FileTimeToDateTime(folder.modified));
}

}  // namespace

// The folders view also measures this text to size the Note column, so the cell and the column
// width stay in step.
QString LeftOutNote() { return FolderListModel::tr("Also holds files not scanned"); }

FolderListModel::FolderListModel(QObject* parent) : SortableTableModel(parent) {}

void FolderListModel::Fill(const FolderCopySet& set) {
  // The pointer change and the new sort sit inside one reset, so a view never reads the new set's
  // folders through the old set's order.
  beginResetModel();
  set_ = &set;
  ApplySort();
  endResetModel();
}

void FolderListModel::Clear() {
  beginResetModel();
  set_ = nullptr;
  ApplySort();
  endResetModel();
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows, which keeps the model a flat table; with no set shown there
  // are none.
  if (parent.isValid() || set_ == nullptr) return 0;
  return static_cast<int>(set_->folders.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  // Rows past the count are turned away before FolderAt, which looks the folder up through the
  // sort order.
  if (set_ == nullptr || !index.isValid() || index.row() >= rowCount()) return {};
  const CopyFolder& folder = FolderAt(index.row());
  // The full path goes in the tool tip as well, since the list elides long paths in the middle.
  if (role == Qt::ToolTipRole && index.column() == kLocation) return DisplayText(folder.path);
  // A clean-up never takes away what the scan did not look at, so such a folder stays.
  if (role == Qt::ToolTipRole && index.column() == kNote && folder.holdsLeftOut) {
    return tr(
        "This folder also holds files or folders that the scan left out:\n"
        "a clean-up leaves them, and the folder, where they are.");
  }
  // Any other role, alignment included, returns nothing, so the view's defaults apply.
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kLocation:
      return DisplayText(folder.path);
    case kModified:
      return ModifiedText(folder);
    case kNote:
      return folder.holdsLeftOut ? LeftOutNote() : QString();
    default:
      return {};
  }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A column's first click sorts it ascending.
  if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case kLocation:
      return tr("Location");
    case kModified:
      return tr("Modified");
    case kNote:
      return tr("Note");
    default:
      return {};
  }
}

void FolderListModel::SortBy(RowOrder& order, int column, bool descending) const {
  // The comparisons take item places, which are indices into the set's folders, not view rows.
  const std::vector<CopyFolder>& folders = set_->folders;
  const auto at = [&folders](int folder) -> const CopyFolder& {
    return folders[static_cast<std::size_t>(folder)];
  };
  const int count = rowCount();
  switch (column) {
    case kLocation:
      order.Sort(
          count,
          [&](int a, int b) {
            return QString::compare(DisplayText(at(a).path), DisplayText(at(b).path),
                                    Qt::CaseInsensitive) < 0;
          },
          descending);
      break;
    case kModified:
      order.Sort(
          count,
          [&](int a, int b) {
            // Seconds are compared first, then nanoseconds: (10, 5) sorts after (9, 999999999) and
            // before (10, 7).
            return std::tie(at(a).modified.seconds, at(a).modified.nanoseconds) <
                   std::tie(at(b).modified.seconds, at(b).modified.nanoseconds);
          },
          descending);
      break;
    case kNote:
      order.Sort(
          count, [&](int a, int b) { return at(a).holdsLeftOut < at(b).holdsLeftOut; }, descending);
      break;
    default:
      // An unknown column, such as the -1 that ShowFoundOrder sets, gives back the found order.
      order.Reset();
  }
}

}  // namespace corvane
