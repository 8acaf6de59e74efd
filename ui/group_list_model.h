#pragma once

#include <QAbstractTableModel>

#include "engine/duplicate_index.h"

namespace corvane {

// The group list's rows, drawn from the index on demand: name, size, number of copies.
// It shows nothing while it is cleared, so a run may change the index underneath.
class GroupListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kFileName, kSize, kCount, kColumnCount };

  explicit GroupListModel(QObject* parent = nullptr);

  // Shows every group of the index, in index order.
  void Fill(const DuplicateIndex& groups);
  // Shows no rows and lets go of the index.
  void Clear();
  // After a removal: a group's cells changed, or its group has left the index and the rows
  // behind it move up.
  void RowChanged(int row);
  void RowRemoved(int row);
  const DuplicateIndex* Groups() const { return groups_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const DuplicateIndex* groups_ = nullptr;
  int rows_ = 0;
};

}  // namespace corvane
