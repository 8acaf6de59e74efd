#pragma once

#include "engine/index/duplicate_index.h"
#include "ui/widgets/sortable_table_model.h"

namespace corvane {

// The group list's rows, read from the index on demand: name, size, number of copies.
// It shows nothing while it is cleared, so a run may change the index underneath. Its items are
// the groups by their place in the index.
class GroupListModel : public SortableTableModel {
  Q_OBJECT
 public:
  enum Column { kFileName, kSize, kCount, kColumnCount };

  explicit GroupListModel(QObject* parent = nullptr);

  // Shows every group of the index, in index order unless the list is sorted.
  void Fill(const DuplicateIndex& groups);
  // Shows no rows and lets go of the index; call it before the index is emptied or freed.
  void Clear();
  // After a removal that kept the group: its cells changed.
  void RowChanged(int row);
  // Around the index dropping group `group`: the rows behind its row move up.
  void BeginDropGroup(int group);
  void EndDropGroup();
  const DuplicateIndex* Groups() const { return groups_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  void SortBy(RowOrder& order, int column, bool descending) const override;

 private:
  // The group a row shows, or none.
  const DuplicateGroup* GroupAt(int row) const;

  const DuplicateIndex* groups_ = nullptr;
  int droppedGroup_ = -1;
};

}  // namespace corvane
