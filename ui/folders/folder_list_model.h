#pragma once

#include "engine/folders/folder_copies.h"
#include "ui/widgets/sortable_table_model.h"

namespace corvane {

// The location list's rows in the Folders view: the folders of one set, by their full paths,
// with their modification times and a note on those that hold files the scan left out. Its
// items are the set's folders by their place.
class FolderListModel : public SortableTableModel {
  Q_OBJECT
 public:
  enum Column { kLocation, kModified, kNote, kColumnCount };

  explicit FolderListModel(QObject* parent = nullptr);

  // Shows the folders of `set`, which must outlive the rows or be cleared first.
  void Fill(const FolderCopySet& set);
  void Clear();
  const FolderCopySet* Set() const { return set_; }
  // The folder a row shows; the set must be shown.
  const CopyFolder& FolderAt(int row) const {
    return set_->folders[static_cast<std::size_t>(ItemAt(row))];
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  void SortBy(RowOrder& order, int column, bool descending) const override;

 private:
  const FolderCopySet* set_ = nullptr;
};

// The note a folder that holds files the scan left out carries.
QString LeftOutNote();

}  // namespace corvane
