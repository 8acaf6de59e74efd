#pragma once

#include <QAbstractTableModel>

#include "engine/duplicate_index.h"

namespace corvane {

// The group list's rows, read from the index on demand: name, size, number of copies.
// It shows nothing while it is cleared, so a run may change the index underneath.
class GroupListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kFileName, kSize, kCount, kColumnCount };

  explicit GroupListModel(QObject* parent = nullptr);

  // Shows every group of the index, in index order.
  void Fill(const DuplicateIndex& groups);
  // Shows no rows and lets go of the index; call it before the index is emptied or freed.
  void Clear();
  // After a removal that kept the group: its cells changed.
  void RowChanged(int row);
  // After a removal that dropped the group of `row` from the index: the rows behind it move up.
  // Until the views have been told, the model still shows them the rows they know.
  void GroupDropped(int row);
  const DuplicateIndex* Groups() const { return groups_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The group a row shows, or none.
  const DuplicateGroup* GroupAt(int row) const;

  const DuplicateIndex* groups_ = nullptr;
  // The row of a group the index has dropped and the views have not yet heard of; -1 when none.
  int droppedRow_ = -1;
};

}  // namespace corvane
