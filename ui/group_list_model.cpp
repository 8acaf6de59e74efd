/*
 * Serves the group list's rows straight from a DuplicateIndex that it points at but does not own.
 * Fill and Clear swap that pointer inside a model reset, and data reads a row's group from the
 * index on every call. RowChanged and the BeginDropGroup/EndDropGroup pair tell the attached views
 * about changes the index has already made. A caller must therefore bracket each drop with both
 * calls, and call Clear before the index is emptied or freed.
 */
#include "ui/group_list_model.h"

#include "ui/display_text.h"

namespace corvane {

GroupListModel::GroupListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes every view drop its rows and ask again, so the new index is read from scratch.
void GroupListModel::Fill(const DuplicateIndex& groups) {
  beginResetModel();
  groups_ = &groups;
  endResetModel();
}

void GroupListModel::Clear() {
  beginResetModel();
  groups_ = nullptr;
  endResetModel();
}

void GroupListModel::RowChanged(int row) {
  // A row outside the current count, such as -1, emits nothing.
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

// The removal has dropped the group already, so the views hear of it after the fact. For them
// to see the order Qt asks for, the dropped row stays in place, empty, until the signal that
// announces its removal has gone out.
void GroupListModel::BeginDropGroup(int row) { beginRemoveRows({}, row, row); }

void GroupListModel::EndDropGroup() { endRemoveRows(); }

const DuplicateGroup* GroupListModel::GroupAt(int row) const {
  // Returns null when there is no index or the row is out of range, so data() shows an empty cell
  // rather than reading past the index.
  if (groups_ == nullptr || row < 0 || row >= static_cast<int>(groups_->Count())) return nullptr;
  return &(*groups_)[static_cast<std::size_t>(row)];
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children.
  if (parent.isValid() || groups_ == nullptr) return 0;
  return static_cast<int>(groups_->Count());
}

int GroupListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  const DuplicateGroup* group = index.isValid() ? GroupAt(index.row()) : nullptr;
  if (group == nullptr) return {};
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kFileName:
        return DisplayText(group->FileName());
      case kSize:
        return QString::number(group->Size());
      case kCount:
        return QString::number(group->LocationCount());
      default:
        return {};
    }
  }
  // Size and count cells align right so that their digits line up; file names keep the default
  // alignment.
  if (role == Qt::TextAlignmentRole && index.column() != kFileName) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

// Only the horizontal header has captions; rows carry no vertical header text.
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
