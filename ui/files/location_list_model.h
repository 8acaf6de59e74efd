#pragma once

#include "engine/index/duplicate_group.h"
#include "ui/widgets/sortable_table_model.h"

namespace corvane {

// The location list's rows: the folders that hold a copy of one group (or the copies' full paths),
// with the group's creation time and each copy's modification time. Its items are the group's
// locations by their place.
class LocationListModel : public SortableTableModel {
  Q_OBJECT
 public:
  enum Column { kLocation, kCreated, kModified, kColumnCount };

  explicit LocationListModel(QObject* parent = nullptr);

  // Shows the copies of the group at place `groupIndex` in the index.
  void Fill(const DuplicateGroup& group, int groupIndex);
  void Clear();
  // Each row shows the copy's full path, with its own name, in place of its folder.
  void ShowFullPaths(bool fullPaths) { fullPaths_ = fullPaths; }
  const DuplicateGroup* Group() const { return group_; }
  // The place in the index of the group whose copies are shown; -1 while none are.
  int GroupIndex() const { return groupIndex_; }
  // The location a row shows.
  std::size_t LocationAt(int row) const { return static_cast<std::size_t>(ItemAt(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  void SortBy(RowOrder& order, int column, bool descending) const override;

 private:
  QString LocationText(std::size_t location) const;
  QString ModifiedText(std::size_t location) const;

  const DuplicateGroup* group_ = nullptr;
  int groupIndex_ = -1;
  int rows_ = 0;
  bool fullPaths_ = false;
  QString created_;
};

}  // namespace corvane
