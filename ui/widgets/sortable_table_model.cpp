/*
 * Sorts a table model's rows through a RowOrder. It tells views of the layout change and moves
 * persistent indexes, such as selections, to the rows where their items land.
 */
#include "ui/widgets/sortable_table_model.h"

#include <vector>

namespace corvane {

void SortableTableModel::sort(int column, Qt::SortOrder order) {
  // An out-of-range column, -1 among them, stands for the found order.
  sortColumn_ = column >= 0 && column < columnCount() ? column : -1;
  sortOrder_ = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<int> items;
  items.reserve(static_cast<std::size_t>(before.size()));
  // Each persistent index's item is noted before the order changes and found again with RowOf
  // afterwards, so a selected item stays selected wherever it moves.
  for (const QModelIndex& index : before) items.push_back(ItemAt(index.row()));
  ApplySort();
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    after << index(RowOf(items[static_cast<std::size_t>(i)]), before[i].column());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SortableTableModel::ApplySort() {
  if (sortColumn_ < 0 || rowCount() == 0) {
    order_.Reset();
  } else {
    SortBy(order_, sortColumn_, sortOrder_ == Qt::DescendingOrder);
  }
}

}  // namespace corvane
