#pragma once

#include <QAbstractTableModel>

#include "engine/duplicate_group.h"

namespace corvane {

// The location list's rows: the folders that hold a copy of one group (or the copies' full paths),
// with the group's creation time.
class LocationListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kLocation, kCreated, kColumnCount };

  explicit LocationListModel(QObject* parent = nullptr);

  // Shows the copies of the group in row `groupRow` of the group list.
  void Fill(const DuplicateGroup& group, int groupRow);
  void Clear();
  // Each row shows the copy's full path, with its own name, in place of its folder.
  void ShowFullPaths(bool fullPaths) { fullPaths_ = fullPaths; }
  const DuplicateGroup* Group() const { return group_; }
  // The group list's row whose copies are shown; -1 while none are.
  int GroupRow() const { return groupRow_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const DuplicateGroup* group_ = nullptr;
  int groupRow_ = -1;
  int rows_ = 0;
  bool fullPaths_ = false;
  QString created_;
};

}  // namespace corvane
