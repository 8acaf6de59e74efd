#pragma once

#include <QAbstractTableModel>

#include "ui/widgets/row_order.h"

namespace corvane {

// A table whose rows show its items in the order they were found, until a click on a column
// header sorts them by that column. Selections follow their items through a sort.
class SortableTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A column of -1 gives back the found order.
  void sort(int column, Qt::SortOrder order) final;
  int SortColumn() const { return sortColumn_; }

  // The item a row shows, and the row that shows an item.
  int ItemAt(int row) const { return order_.ItemAt(row); }
  int RowOf(int item) const { return order_.RowOf(item); }

 protected:
  // Orders the rows as the last sort asked, over the items there are now; to be called inside a
  // reset of the model.
  void ApplySort();
  // Orders the model's items by `column`.
  virtual void SortBy(RowOrder& order, int column, bool descending) const = 0;
  RowOrder& Order() { return order_; }

 private:
  RowOrder order_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace corvane
