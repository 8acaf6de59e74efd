/*
 * Lists the copies of one DuplicateGroup. Fill keeps a pointer to the group, its row count and its
 * creation text, all inside a model reset, and Clear drops them. The group must therefore stay
 * alive until Clear or the next Fill.
 */
#include "ui/location_list_model.h"

#include "ui/created_text.h"
#include "ui/display_text.h"

namespace corvane {

LocationListModel::LocationListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LocationListModel::Fill(const DuplicateGroup& group, int groupRow) {
  beginResetModel();
  group_ = &group;
  groupRow_ = groupRow;
  // The count is taken once here, so a group that changes afterwards shows its old number of rows
  // until Fill runs again.
  rows_ = static_cast<int>(group.LocationCount());
  created_ = CreatedText(group.Created());
  endResetModel();
}

void LocationListModel::Clear() {
  beginResetModel();
  group_ = nullptr;
  groupRow_ = -1;
  rows_ = 0;
  created_.clear();
  endResetModel();
}

int LocationListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int LocationListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
  // Only display text is served; no alignment or other roles.
  if (group_ == nullptr || !index.isValid() || index.row() >= rows_ || role != Qt::DisplayRole) {
    return {};
  }
  if (index.column() == kLocation) {
    const auto row = static_cast<std::size_t>(index.row());
    // ShowFullPaths only sets a flag without a reset, so the other form appears once the views
    // repaint or the model is filled again.
    return fullPaths_ ? DisplayText(group_->FullPath(row)) : DisplayText(group_->Folder(row));
  }
  // Every row shows the same creation text, since all rows belong to one group.
  if (index.column() == kCreated) return created_;
  return {};
}

QVariant LocationListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kLocation:
      return tr("Location");
    case kCreated:
      return tr("Created");
    default:
      return {};
  }
}

}  // namespace corvane
