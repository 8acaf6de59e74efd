#pragma once

#include <vector>

#include "engine/folders/folder_copies.h"
#include "ui/widgets/sortable_table_model.h"

namespace corvane {

// The group list's rows in the Folders view: each set of folders that are copies of one another,
// by its folder name, its number of files, its size and how many folders it holds. Its items are
// the sets by their place; the window keeps them ordered by the bytes a clean-up could free.
class FolderSetListModel : public SortableTableModel {
  Q_OBJECT
 public:
  enum Column { kFolderName, kFiles, kSize, kFolders, kColumnCount };

  explicit FolderSetListModel(QObject* parent = nullptr);

  // Shows the sets, which must outlive the rows or be cleared first.
  void Fill(const std::vector<FolderCopySet>& sets);
  void Clear();
  // The set a row shows, or none.
  const FolderCopySet* SetAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  void SortBy(RowOrder& order, int column, bool descending) const override;

 private:
  const std::vector<FolderCopySet>* sets_ = nullptr;
};

// The sets of folders that are copies in the groups as they stand, the most bytes to free first.
std::vector<FolderCopySet> FolderSetsToShow(const DuplicateIndex& groups,
                                            const ScannedFolders& scanned);

// A set's name as a list shows it: its first folder below the folder scanned ("Pictures/2019").
QString FolderName(const FolderCopySet& set);

}  // namespace corvane
