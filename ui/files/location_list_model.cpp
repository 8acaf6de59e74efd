/*
 * Shows the copies of one DuplicateGroup, held by pointer, one row per location; each row goes
 * through the sortable order to a location's place in the group. Fill caches the row count and the
 * group's creation text, and Clear drops the pointer, so that no cell reads a group that is gone.
 * ShowFullPaths only sets a flag, and the location texts follow it on their next read, sorting
 * included.
 */
#include "ui/files/location_list_model.h"

#include <utility>
#include <vector>

#include "ui/widgets/created_text.h"
#include "ui/widgets/display_text.h"

namespace corvane {

LocationListModel::LocationListModel(QObject* parent) : SortableTableModel(parent) {}

void LocationListModel::Fill(const DuplicateGroup& group, int groupIndex) {
  beginResetModel();
  group_ = &group;
  groupIndex_ = groupIndex;
  // Both are read once: the count bounds every row access, and the creation text is the same for
  // every row.
  rows_ = static_cast<int>(group.LocationCount());
  created_ = CreatedText(group.Created());
  ApplySort();
  endResetModel();
}

void LocationListModel::Clear() {
  beginResetModel();
  group_ = nullptr;
  groupIndex_ = -1;
  rows_ = 0;
  created_.clear();
  ApplySort();
  endResetModel();
}

int LocationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int LocationListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString LocationListModel::LocationText(std::size_t location) const {
  // The folder alone, or the folder with the copy's own name.
  return fullPaths_ ? DisplayText(group_->FullPath(location))
                    : DisplayText(group_->Folder(location));
}

// In local time, written as the creation time is.
QString LocationListModel::ModifiedText(std::size_t location) const {
  return CreatedText(FileTimeToDateTime(group_->LocationAt(location).modified));
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
  // Rows past the cached count give nothing, even if the order still knows them.
  if (group_ == nullptr || !index.isValid() || index.row() >= rows_) return {};
  // The row goes through the sort order to the place of the copy in the group.
  const std::size_t location = LocationAt(index.row());
  // A long path is cut short in its cell; its hint holds the copy's whole path.
  if (role == Qt::ToolTipRole && index.column() == kLocation) {
    return DisplayText(group_->FullPath(location));
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kLocation:
      return LocationText(location);
    case kCreated:
      return created_;
    case kModified:
      return ModifiedText(location);
    default:
      return {};
  }
}

QVariant LocationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A first click on a column sorts up, whichever way the last column went.
  if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
  // Every row repeats the group's time, which is not the copy's own.
  if (role == Qt::ToolTipRole && section == kCreated) {
    return tr("When the group's first copy was created");
  }
  if (role != Qt::DisplayRole) return {};
  switch (section) {
    case kLocation:
      return tr("Location");
    case kCreated:
      return tr("Created");
    case kModified:
      return tr("Modified");
    default:
      return {};
  }
}

// Every copy shares the group's creation time, so that column keeps the found order.
void LocationListModel::SortBy(RowOrder& order, int column, bool descending) const {
  const DuplicateGroup& group = *group_;
  const auto place = [](int location) { return static_cast<std::size_t>(location); };
  switch (column) {
    case kLocation: {
      // Texts are built once, rather than on each comparison, and compared without regard to
      // letter case.
      std::vector<QString> texts;
      texts.reserve(place(rows_));
      for (int location = 0; location < rows_; ++location) {
        texts.push_back(LocationText(place(location)));
      }
      order.Sort(
          rows_,
          [&](int a, int b) {
            return QString::compare(texts[place(a)], texts[place(b)], Qt::CaseInsensitive) < 0;
          },
          descending);
      break;
    }
    case kModified: {
      // Pairs compare seconds first, then nanoseconds: (10, 5) sorts before (10, 7), which sorts
      // before (11, 0).
      std::vector<std::pair<std::int64_t, std::int32_t>> times;
      times.reserve(place(rows_));
      for (int location = 0; location < rows_; ++location) {
        const FileTime modified = group.LocationAt(place(location)).modified;
        times.emplace_back(modified.seconds, modified.nanoseconds);
      }
      order.Sort(
          rows_, [&](int a, int b) { return times[place(a)] < times[place(b)]; }, descending);
      break;
    }
    default:
      // The comparator treats every row as equal; the requested direction is still passed on.
      order.Sort(
          rows_, [](int, int) { return false; }, descending);
  }
}

}  // namespace corvane
