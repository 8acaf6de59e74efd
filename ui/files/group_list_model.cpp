/*
 * Serves the group list's rows from a DuplicateIndex that the model points at but does not own.
 * Each row goes through the sortable order to a group's place in the index. Fill and Clear swap
 * that pointer inside a model reset. RowChanged repaints one row, and BeginDropGroup and
 * EndDropGroup bracket a group's removal so that views hear of it in the order Qt expects. SortBy
 * builds a comparison for each column that reads the groups by their place.
 */
#include "ui/files/group_list_model.h"

#include <QLocale>
#include <string>
#include <vector>

#include "engine/scan/name_rules.h"
#include "ui/widgets/display_text.h"

namespace corvane {

GroupListModel::GroupListModel(QObject* parent) : SortableTableModel(parent) {}

// Only a pointer is kept, so the index must stay alive and unchanged until Clear or the next Fill.
// Swapping it and reordering inside one reset makes views read every row afresh.
void GroupListModel::Fill(const DuplicateIndex& groups) {
  beginResetModel();
  groups_ = &groups;
  ApplySort();
  endResetModel();
}

void GroupListModel::Clear() {
  beginResetModel();
  // With no index, rowCount is 0, so views ask for no cells at all.
  groups_ = nullptr;
  ApplySort();
  endResetModel();
}

void GroupListModel::RowChanged(int row) {
  // Rows outside the list are ignored; on a list of 5 rows, row 5 does nothing. The signal spans
  // all three columns of the row.
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

// The removal has dropped the group already, so the views hear of it after the fact. For them
// to see the order Qt asks for, the dropped row stays in place, empty, until the signal that
// announces its removal has gone out.
void GroupListModel::BeginDropGroup(int group) {
  // The group is remembered so that EndDropGroup takes that same item out of the order. Its row is
  // looked up before the removal is announced.
  droppedGroup_ = group;
  const int row = RowOf(group);
  beginRemoveRows({}, row, row);
}

void GroupListModel::EndDropGroup() {
  // The item leaves the order only after beginRemoveRows, and before endRemoveRows, so the row
  // count drops at the point Qt expects.
  Order().RemoveItem(droppedGroup_);
  droppedGroup_ = -1;
  endRemoveRows();
}

const DuplicateGroup* GroupListModel::GroupAt(int row) const {
  const int group = ItemAt(row);
  // Checking against the index's count keeps a row whose group has gone, or a cleared model, from
  // reading past the index.
  if (groups_ == nullptr || group < 0 || group >= static_cast<int>(groups_->Count())) {
    return nullptr;
  }
  return &(*groups_)[static_cast<std::size_t>(group)];
}

// Names by their folded letters, so that letter case does not part them.
void GroupListModel::SortBy(RowOrder& order, int column, bool descending) const {
  const DuplicateIndex& groups = *groups_;
  const auto at = [&groups](int group) -> const DuplicateGroup& {
    return groups[static_cast<std::size_t>(group)];
  };
  const int count = rowCount();
  switch (column) {
    case kFileName: {
      std::vector<std::string> keys(static_cast<std::size_t>(count));
      // Each name is folded once per group, not on every comparison. The comparator receives group
      // places, which also index the keys.
      for (int group = 0; group < count; ++group) {
        FoldName(at(group).FileName(), keys[static_cast<std::size_t>(group)]);
      }
      order.Sort(
          count,
          [&keys](int a, int b) {
            return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
          },
          descending);
      break;
    }
    case kSize:
      order.Sort(
          count, [&](int a, int b) { return at(a).Size() < at(b).Size(); }, descending);
      break;
    case kCount:
      order.Sort(
          count, [&](int a, int b) { return at(a).LocationCount() < at(b).LocationCount(); },
          descending);
      break;
    default:
      // Any other column puts the rows back in index order.
      order.Reset();
  }
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  // Flat table: cells have no children.
  if (parent.isValid() || groups_ == nullptr) return 0;
  return static_cast<int>(groups_->Count());
}

int GroupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  // GroupAt answers null for stale rows, so such cells show nothing.
  const DuplicateGroup* group = index.isValid() ? GroupAt(index.row()) : nullptr;
  if (group == nullptr) return {};
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kFileName:
        return DisplayText(group->FileName());
      case kSize:
        return QString::number(group->Size());
      case kCount:
        return QString::number(group->LocationCount());
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole && index.column() == kSize) {
    // The cell shows the raw byte count; its hint gives it in IEC units with one decimal, so 1536
    // bytes reads as 1.5 KiB.
    return QLocale().formattedDataSize(group->Size(), 1, QLocale::DataSizeIecFormat);
  }
  if (role == Qt::TextAlignmentRole && index.column() != kFileName) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A first click on a column sorts up.
  if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
  if (role == Qt::DisplayRole) {
    switch (section) {
      case kFileName:
        return tr("Filename");
      case kSize:
        return tr("Size");
      case kCount:
        return tr("Count");
      default:
        return {};
    }
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue((section == kFileName ? Qt::AlignLeft : Qt::AlignRight) |
                               Qt::AlignVCenter);
  }
  return {};
}

}  // namespace corvane
