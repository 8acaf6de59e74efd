#include "ui/cleanup_preview_model.h"

#include <QFont>
#include <algorithm>

#include "engine/copy_names.h"
#include "engine/datetime.h"
#include "ui/created_text.h"
#include "ui/display_text.h"
#include "ui/removal_report.h"

namespace corvane {
namespace {

// Group rows carry 0; copy rows their group's row plus one.
constexpr quintptr kGroupRowId = 0;

QString Tr(const char* text) { return CleanupPreviewModel::tr(text); }

QString FreesNothingText() { return Tr("goes (frees nothing: other names hold it)"); }

}  // namespace

CleanupPreviewModel::CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent)
    : QAbstractItemModel(parent), groups_(groups) {}

void CleanupPreviewModel::SetPlan(const CleanupPlan& plan,
                                  const ProtectedFolders& protectedFolders) {
  beginResetModel();
  rows_.clear();
  copies_.clear();
  summary_ = {};
  rows_.reserve(plan.groups.size());
  copies_.reserve(plan.groups.size() * 2);
  AddRows(plan, protectedFolders);
  shownRows_ = rows_.size();
  endResetModel();
  emit SummaryChanged();
}

void CleanupPreviewModel::Clear() { SetPlan({}, {}); }

void CleanupPreviewModel::Append(const CleanupPlan& plan,
                                 const ProtectedFolders& protectedFolders) {
  AddRows(plan, protectedFolders);
  emit SummaryChanged();
}

void CleanupPreviewModel::ShowAppended() {
  if (shownRows_ == rows_.size()) return;
  beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows_.size()) - 1);
  shownRows_ = rows_.size();
  endInsertRows();
}

void CleanupPreviewModel::AddRows(const CleanupPlan& plan,
                                  const ProtectedFolders& protectedFolders) {
  for (const GroupPlan& entry : plan.groups) {
    if (!FitsIndex(entry, groups_) || entry.going.empty()) continue;
    const DuplicateGroup& group = groups_[entry.group];
    GroupRow row{static_cast<std::uint32_t>(entry.group),
                 static_cast<std::uint32_t>(copies_.size()),
                 static_cast<std::uint32_t>(group.LocationCount()), 0, 0};
    for (std::size_t i = 0; i < group.LocationCount(); ++i) {
      Copy copy;
      copy.inProtectedFolder = protectedFolders.Hold(group.Folder(i));
      if (i == entry.kept) {
        copy.mark = Mark::Stays;
      } else if (std::binary_search(entry.going.begin(), entry.going.end(), i)) {
        copy.mark = Mark::Goes;
      } else {
        copy.mark = copy.inProtectedFolder ? Mark::Protected : Mark::LeftAlone;
      }
      if (copy.mark == Mark::Goes || copy.mark == Mark::LeftAlone) ++row.tickable;
      copies_.push_back(copy);
    }
    for (const std::size_t going : entry.going) {
      summary_.bytes += BytesFreed(row, static_cast<int>(going));
    }
    row.going = static_cast<std::uint32_t>(entry.going.size());
    summary_.copies += row.going;
    ++summary_.groups;
    rows_.push_back(row);
  }
}

bool CleanupPreviewModel::IsCopyRow(const QModelIndex& index) {
  return index.isValid() && index.internalId() != kGroupRowId;
}

bool CleanupPreviewModel::CanKeep(const QModelIndex& index) const {
  if (!IsCopyRow(index)) return false;
  return CopyAt(rows_[static_cast<std::size_t>(index.internalId() - 1)], index.row()).mark !=
         Mark::Stays;
}

void CleanupPreviewModel::SetGoing(GroupRow& row, int copyRow, bool going) {
  Copy& copy = CopyAt(row, copyRow);
  if ((copy.mark == Mark::Goes) == going) return;
  copy.mark = going ? Mark::Goes : Mark::LeftAlone;
  const bool wasTouched = row.going > 0;
  const std::int64_t size = BytesFreed(row, copyRow);
  if (going) {
    ++row.going;
    ++summary_.copies;
    summary_.bytes += size;
  } else {
    --row.going;
    --summary_.copies;
    summary_.bytes -= size;
  }
  const bool touched = row.going > 0;
  if (touched && !wasTouched) ++summary_.groups;
  if (!touched && wasTouched) --summary_.groups;
}

std::int64_t CleanupPreviewModel::BytesFreed(const GroupRow& row, int copyRow) {
  Copy& copy = CopyAt(row, copyRow);
  if (copy.names == Names::NotAsked) {
    const bool several = HeldByOtherNames(groups_[row.group], static_cast<std::size_t>(copyRow));
    copy.names = several ? Names::Several : Names::One;
  }
  return copy.names == Names::One ? groups_[row.group].Size() : 0;
}

void CleanupPreviewModel::GroupChanged(int groupRow) {
  const GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
  const QModelIndex group = index(groupRow, 0);
  emit dataChanged(group, index(groupRow, kColumnCount - 1));
  emit dataChanged(index(0, 0, group),
                   index(static_cast<int>(row.copyCount) - 1, kColumnCount - 1, group));
  emit SummaryChanged();
}

bool CleanupPreviewModel::KeepCopy(const QModelIndex& copy) {
  if (!IsCopyRow(copy)) return false;
  const int groupRow = static_cast<int>(copy.internalId() - 1);
  GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
  Copy& chosen = CopyAt(row, copy.row());
  if (chosen.mark == Mark::Stays) return true;
  for (std::uint32_t i = 0; i < row.copyCount; ++i) {
    Copy& other = copies_[row.firstCopy + i];
    if (other.mark != Mark::Stays) continue;
    other.mark = other.inProtectedFolder ? Mark::Protected : Mark::LeftAlone;
    if (!other.inProtectedFolder) {
      ++row.tickable;
      SetGoing(row, static_cast<int>(i), true);
    }
  }
  if (chosen.mark == Mark::Goes || chosen.mark == Mark::LeftAlone) {
    SetGoing(row, copy.row(), false);
    --row.tickable;
  }
  chosen.mark = Mark::Stays;
  GroupChanged(groupRow);
  return true;
}

CleanupPlan CleanupPreviewModel::Plan() const {
  CleanupPlan plan;
  for (const GroupRow& row : rows_) {
    if (row.going == 0) continue;
    GroupPlan entry{row.group, 0, {}};
    for (std::uint32_t i = 0; i < row.copyCount; ++i) {
      const Mark mark = copies_[row.firstCopy + i].mark;
      if (mark == Mark::Stays) entry.kept = i;
      if (mark == Mark::Goes) entry.going.push_back(i);
    }
    plan.groups.push_back(std::move(entry));
  }
  return plan;
}

QModelIndex CleanupPreviewModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) {
    if (static_cast<std::size_t>(row) >= shownRows_) return {};
    return createIndex(row, column, kGroupRowId);
  }
  if (IsCopyRow(parent) || static_cast<std::size_t>(parent.row()) >= shownRows_) return {};
  if (static_cast<std::uint32_t>(row) >= rows_[static_cast<std::size_t>(parent.row())].copyCount) {
    return {};
  }
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex CleanupPreviewModel::parent(const QModelIndex& child) const {
  if (!IsCopyRow(child)) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRowId);
}

int CleanupPreviewModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(shownRows_);
  if (IsCopyRow(parent) || parent.column() != 0) return 0;
  return static_cast<int>(rows_[static_cast<std::size_t>(parent.row())].copyCount);
}

// Asked for every row as the view lays them out: every group has copies, no copy has rows.
bool CleanupPreviewModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return shownRows_ > 0;
  return !IsCopyRow(parent) && parent.column() == 0;
}

int CleanupPreviewModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant CleanupPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (IsCopyRow(index)) {
    return CopyData(rows_[static_cast<std::size_t>(index.internalId() - 1)], index.row(),
                    index.column(), role);
  }
  return GroupData(rows_[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant CleanupPreviewModel::GroupData(const GroupRow& row, int column, int role) const {
  const DuplicateGroup& group = groups_[row.group];
  if (role == Qt::DisplayRole) {
    if (column == kCopy) return DisplayText(group.FileName());
    if (column == kState) {
      return Tr("%1 of %2 copies go, %3 each")
          .arg(row.going)
          .arg(row.copyCount)
          .arg(BytesText(group.Size()));
    }
    return {};
  }
  if (role == Qt::ToolTipRole && column == kCopy) {
    for (std::uint32_t i = 0; i < row.copyCount; ++i) {
      if (copies_[row.firstCopy + i].mark == Mark::Stays) {
        return Tr("Stays: %1").arg(DisplayText(group.FullPath(i)));
      }
    }
    return {};
  }
  if (role == Qt::CheckStateRole && column == kCopy) {
    if (row.going == 0) return Qt::Unchecked;
    return row.going == row.tickable ? Qt::Checked : Qt::PartiallyChecked;
  }
  return {};
}

QVariant CleanupPreviewModel::CopyData(const GroupRow& row, int copy, int column, int role) const {
  const DuplicateGroup& group = groups_[row.group];
  const auto location = static_cast<std::size_t>(copy);
  const Mark mark = CopyAt(row, copy).mark;
  switch (role) {
    case Qt::DisplayRole:
      if (column == kCopy) return DisplayText(group.FullPath(location));
      if (column == kModified) {
        return CreatedText(FileTimeToDateTime(group.Identity(location).modified));
      }
      if (column == kState) {
        switch (mark) {
          case Mark::Stays:
            return Tr("stays");
          case Mark::Goes:
            return CopyAt(row, copy).names == Names::Several ? FreesNothingText() : Tr("goes");
          case Mark::LeftAlone:
            return Tr("left alone");
          case Mark::Protected:
            return Tr("protected");
        }
      }
      return {};
    case Qt::ToolTipRole:
      // The column is narrow for the longer text.
      if (column == kState && mark == Mark::Goes && CopyAt(row, copy).names == Names::Several) {
        return FreesNothingText();
      }
      return {};
    case Qt::CheckStateRole:
      if (column != kCopy || mark == Mark::Stays || mark == Mark::Protected) return {};
      return mark == Mark::Goes ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
      if (mark != Mark::Stays) return {};
      {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
    default:
      return {};
  }
}

bool CleanupPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kCopy) return false;
  const bool going = value.value<Qt::CheckState>() != Qt::Unchecked;
  if (IsCopyRow(index)) {
    const int groupRow = static_cast<int>(index.internalId() - 1);
    GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
    Copy& copy = CopyAt(row, index.row());
    if (copy.mark != Mark::Goes && copy.mark != Mark::LeftAlone) return false;
    SetGoing(row, index.row(), going);
    GroupChanged(groupRow);
    return true;
  }
  GroupRow& row = rows_[static_cast<std::size_t>(index.row())];
  for (std::uint32_t i = 0; i < row.copyCount; ++i) {
    const Mark mark = copies_[row.firstCopy + i].mark;
    if (mark == Mark::Goes || mark == Mark::LeftAlone) SetGoing(row, static_cast<int>(i), going);
  }
  GroupChanged(index.row());
  return true;
}

Qt::ItemFlags CleanupPreviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() != kCopy) return flags;
  if (!IsCopyRow(index)) return flags | Qt::ItemIsUserCheckable;
  const Mark mark =
      CopyAt(rows_[static_cast<std::size_t>(index.internalId() - 1)], index.row()).mark;
  if (mark == Mark::Goes || mark == Mark::LeftAlone) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant CleanupPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kCopy:
      return Tr("Copy");
    case kModified:
      return Tr("Modified");
    case kState:
      return Tr("Action");
    default:
      return {};
  }
}

}  // namespace corvane
