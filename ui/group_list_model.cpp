#include "ui/group_list_model.h"

#include "ui/display_text.h"

namespace corvane {

GroupListModel::GroupListModel(QObject* parent) : QAbstractTableModel(parent) {}

void GroupListModel::Fill(const DuplicateIndex& groups) {
  beginResetModel();
  groups_ = &groups;
  rows_ = static_cast<int>(groups.Count());
  endResetModel();
}

void GroupListModel::Clear() {
  beginResetModel();
  groups_ = nullptr;
  rows_ = 0;
  endResetModel();
}

void GroupListModel::RowChanged(int row) {
  if (row < 0 || row >= rows_) return;
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

// The index has already dropped the group; until the view hears of it, the rows behind it read
// nothing rather than the wrong group.
void GroupListModel::RowRemoved(int row) {
  if (row < 0 || row >= rows_) return;
  beginRemoveRows({}, row, row);
  --rows_;
  endRemoveRows();
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GroupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (groups_ == nullptr || !index.isValid() || index.row() >= rows_ ||
      static_cast<std::size_t>(index.row()) >= groups_->Count()) {
    return {};
  }
  const DuplicateGroup& group = (*groups_)[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kFileName:
        return DisplayText(group.FileName());
      case kSize:
        return QString::number(group.Size());
      case kCount:
        return QString::number(group.LocationCount());
      default:
        return {};
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() != kFileName) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    switch (section) {
      case kFileName:
        return tr("Filename");
      case kSize:
        return tr("Size");
      case kCount:
        return tr("Count");
      default:
        return {};
    }
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue((section == kFileName ? Qt::AlignLeft : Qt::AlignRight) |
                               Qt::AlignVCenter);
  }
  return {};
}

}  // namespace corvane
