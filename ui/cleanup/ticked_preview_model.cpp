/*
 * Shows a clean-up preview as a two-level Qt tree: a top row for each group of two or more copies
 * for which a copy to keep was found, and under it a checkable row per copy, marked as staying,
 * going, left alone or protected. Subclasses supply the groups, copies, sizes and texts through
 * virtual hooks. Fill or AddGroups walk those hooks, and AddGroup picks each kept copy from the
 * user's earlier choices or from the rule. A running CleanupSummary follows every tick;
 * ShowAppended reveals rows added after those shown, and Plan turns the marks into a CleanupPlan.
 */
#include "ui/cleanup/ticked_preview_model.h"

#include <QFont>
#include <algorithm>

namespace corvane {
namespace {

// Group rows carry 0; copy rows their group's row plus one.
constexpr quintptr kGroupRowId = 0;

QString Tr(const char* text) { return TickedPreviewModel::tr(text); }

}  // namespace

TickedPreviewModel::TickedPreviewModel(QObject* parent) : QAbstractItemModel(parent) {}

// choices_, userChanged_, tiesFirst_ and sharing_ are left as they were, so a refill keeps the
// user's ticks and kept copies.
void TickedPreviewModel::ForgetRows() {
  rows_.clear();
  copies_.clear();
  summary_ = {};
  shownRows_ = 0;
}

void TickedPreviewModel::Clear() {
  beginResetModel();
  ForgetRows();
  endResetModel();
  emit SummaryChanged();
}

// The reset brackets the whole rebuild so views never see rows_ half filled; every group is shown
// at once, then ordered.
void TickedPreviewModel::Fill(const KeepRule& rule, const ProtectedFolders& protectedFolders) {
  beginResetModel();
  ForgetRows();
  for (std::size_t group = 0; group < GroupCount(); ++group) {
    AddGroup(group, rule, protectedFolders);
  }
  // shownRows_ must be set before OrderRows, which orders only the shown range.
  shownRows_ = rows_.size();
  OrderRows();
  endResetModel();
  emit SummaryChanged();
}

void TickedPreviewModel::AddGroups(std::size_t first, std::size_t end, const KeepRule& rule,
                                   const ProtectedFolders& protectedFolders) {
  // Groups past GroupCount are skipped, so end may overshoot. The new rows stay hidden, since
  // rowCount keeps reporting shownRows_ until ShowAppended.
  for (std::size_t group = first; group < std::min(end, GroupCount()); ++group) {
    AddGroup(group, rule, protectedFolders);
  }
  emit SummaryChanged();
}

void TickedPreviewModel::ShowAppended() {
  if (shownRows_ == rows_.size()) return;
  if (tiesFirst_) {
    // A tie among the new rows goes before those shown.
    beginResetModel();
    shownRows_ = rows_.size();
    OrderRows();
    endResetModel();
    return;
  }
  // Without ties first, the new rows sit after those shown, so an insert notice is enough: 40
  // shown of 55 held inserts rows 40 to 54.
  beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows_.size()) - 1);
  shownRows_ = rows_.size();
  endInsertRows();
}

std::optional<KeptByRule> TickedPreviewModel::KeptCopy(std::size_t group, std::size_t count,
                                                       const GroupChoices* choices,
                                                       const KeepRule& rule) const {
  // A kept copy the user chose wins while it is still within the group's copies, and it is never a
  // tie; a stale index at or past count falls back to the rule.
  if (choices != nullptr && choices->kept && *choices->kept < count) {
    return KeptByRule{*choices->kept, false};
  }
  // If the rule finds no copy to keep, AddGroup leaves the group out of the preview.
  return RuleKeeps(group, rule);
}

void TickedPreviewModel::OrderRows() {
  // Only the shown rows are ordered; rows appended but not yet shown stay after them, untouched.
  const auto shown = rows_.begin() + static_cast<std::ptrdiff_t>(shownRows_);
  if (tiesFirst_) {
    // Ties move to the front, and the existing order is kept among the ties and among the rest;
    // the else branch sorts by group index, which undoes an earlier partition.
    std::stable_partition(rows_.begin(), shown, [](const GroupRow& row) { return row.tie; });
  } else {
    std::stable_sort(rows_.begin(), shown,
                     [](const GroupRow& a, const GroupRow& b) { return a.group < b.group; });
  }
}

void TickedPreviewModel::SetTiesFirst(bool tiesFirst) {
  if (tiesFirst_ == tiesFirst) return;
  tiesFirst_ = tiesFirst;
  beginResetModel();
  OrderRows();
  endResetModel();
}

void TickedPreviewModel::SetSharing(bool sharing) {
  if (sharing_ == sharing) return;
  sharing_ = sharing;
  // One change for every row: the view repaints what it shows.
  if (shownRows_ > 0) {
    emit dataChanged(index(0, 0), index(static_cast<int>(shownRows_) - 1, kColumnCount - 1));
  }
}

void TickedPreviewModel::AddGroup(std::size_t group, const KeepRule& rule,
                                  const ProtectedFolders& protectedFolders) {
  const std::size_t count = CopyCount(group);
  // A group of fewer than two copies has nothing to clean and gets no row.
  if (count < 2) return;
  const GroupChoices* choices = choices_.Of(group);
  const std::optional<KeptByRule> kept = KeptCopy(group, count, choices, rule);
  if (!kept) return;
  // firstCopy is where this group's copies begin in copies_; going and tickable start at 0 and are
  // counted in the loop below.
  GroupRow row{static_cast<std::uint32_t>(group),
               static_cast<std::uint32_t>(copies_.size()),
               static_cast<std::uint32_t>(count),
               static_cast<std::uint32_t>(kept->location),
               0,
               0,
               kept->tie};
  for (std::size_t i = 0; i < count; ++i) {
    Copy copy;
    copy.inProtectedFolder = InProtectedFolder(group, i, protectedFolders);
    // The kept copy stays even when protected; other protected copies cannot be ticked, and the
    // rest are tickable and go unless the user spared them.
    if (i == kept->location) {
      copy.mark = Mark::Stays;
    } else if (copy.inProtectedFolder) {
      copy.mark = Mark::Protected;
    } else {
      ++row.tickable;
      if (choices != nullptr && choices->Spares(i)) {
        copy.mark = Mark::LeftAlone;
      } else {
        copy.mark = Mark::Goes;
        ++row.going;
        summary_.bytes += BytesFreed(group, i);
      }
    }
    copies_.push_back(copy);
  }
  summary_.copies += row.going;
  if (row.going > 0) ++summary_.groups;
  // A group with no tickable copy, all kept or protected, counts as protected.
  CountProtected(row, 1);
  rows_.push_back(row);
}

bool TickedPreviewModel::IsCopyRow(const QModelIndex& index) {
  return index.isValid() && index.internalId() != kGroupRowId;
}

bool TickedPreviewModel::CanKeep(const QModelIndex& index) const {
  return IsCopyRow(index) && CopyAt(RowOf(index), index.row()).mark != Mark::Stays;
}

void TickedPreviewModel::SetGoing(GroupRow& row, int copy, bool going) {
  Mark& mark = CopyAt(row, copy).mark;
  // Setting a mark the copy already has does nothing, so no count is changed twice.
  if ((mark == Mark::Goes) == going) return;
  mark = going ? Mark::Goes : Mark::LeftAlone;
  // summary_.groups counts groups with at least one going copy, so it moves only when row.going
  // crosses zero: unticking a group's one going copy lowers it by one.
  const bool wasTouched = row.going > 0;
  const std::int64_t size = BytesFreed(row.group, static_cast<std::size_t>(copy));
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

void TickedPreviewModel::CountProtected(const GroupRow& row, int sign) {
  // Only groups with tickable 0 count; callers take a group out with -1 before changing tickable
  // and add it back with +1 afterwards, so the count follows the new value.
  if (row.tickable != 0) return;
  if (sign > 0) {
    ++summary_.protectedGroups;
  } else {
    --summary_.protectedGroups;
  }
}

bool TickedPreviewModel::Spared(const GroupRow& row, std::size_t copy) const {
  const GroupChoices* choices = choices_.Of(row.group);
  return choices != nullptr && choices->Spares(copy);
}

void TickedPreviewModel::GroupChanged(int groupRow) {
  const GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
  const QModelIndex group = index(groupRow, 0);
  // The group row and all of its copy rows are repainted, since a tick changes the group's check
  // state and count text, and a keep swaps two copies' marks.
  emit dataChanged(group, index(groupRow, kColumnCount - 1));
  emit dataChanged(index(0, 0, group),
                   index(static_cast<int>(row.copyCount) - 1, kColumnCount - 1, group));
  emit SummaryChanged();
}

bool TickedPreviewModel::KeepCopy(const QModelIndex& copy) {
  if (!IsCopyRow(copy)) return false;
  GroupRow& row = RowOf(copy);
  Copy& chosen = CopyAt(row, copy.row());
  // Choosing the copy that already stays changes nothing but still reports success.
  if (chosen.mark == Mark::Stays) return true;
  choices_.Keep(row.group, static_cast<std::size_t>(copy.row()));
  userChanged_ = true;
  row.tie = false;  // the user's word now, not the tie-breakers
  // The group is taken out of the protected count here and counted again once the marks have
  // moved, since tickable changes on both sides.
  CountProtected(row, -1);
  // The copy that stayed goes, unless it is protected or the user unticked it.
  const int left = static_cast<int>(row.kept);
  Copy& former = CopyAt(row, left);
  former.mark = former.inProtectedFolder ? Mark::Protected : Mark::LeftAlone;
  if (!former.inProtectedFolder) {
    ++row.tickable;
    // The former kept copy goes unless the user's choices spare it. Example: 3 copies, copy 0
    // kept, copy 2 chosen: copy 0 turns tickable and going, copy 2 leaves both counts, ending with
    // copies 0 and 1 going and tickable still 2.
    if (!Spared(row, row.kept)) SetGoing(row, left, true);
  }
  // Only a copy for which MayGo holds was counted in tickable, so only then are its counts undone.
  if (MayGo(chosen.mark)) {
    SetGoing(row, copy.row(), false);
    --row.tickable;
  }
  chosen.mark = Mark::Stays;
  row.kept = static_cast<std::uint32_t>(copy.row());
  CountProtected(row, 1);
  GroupChanged(GroupRowOf(copy));
  return true;
}

// Counts what would be done if every going copy for which leftOut(group, kept copy, copy) is true
// were skipped; the protected count is carried over unchanged.
CleanupSummary TickedPreviewModel::SummaryLeavingOut(
    const std::function<bool(std::size_t, std::size_t, std::size_t)>& leftOut) {
  CleanupSummary summary;
  summary.protectedGroups = summary_.protectedGroups;
  for (const GroupRow& row : rows_) {
    if (row.going == 0) continue;
    std::size_t going = 0;
    for (std::uint32_t i = 0; i < row.copyCount; ++i) {
      if (copies_[row.firstCopy + i].mark != Mark::Goes || leftOut(row.group, row.kept, i)) {
        continue;
      }
      ++going;
      summary.bytes += BytesFreed(row.group, i);
    }
    summary.copies += going;
    if (going > 0) ++summary.groups;
  }
  return summary;
}

// Walks every row in rows_, appended rows not yet shown included, so the plan covers every group
// added.
CleanupPlan TickedPreviewModel::Plan() const {
  CleanupPlan plan;
  for (const GroupRow& row : rows_) {
    if (row.going == 0) continue;
    // Each entry holds the group index, the kept copy and the places of the copies marked Goes;
    // left-alone and protected copies are not listed.
    GroupPlan entry{row.group, row.kept, {}};
    for (std::uint32_t i = 0; i < row.copyCount; ++i) {
      if (copies_[row.firstCopy + i].mark == Mark::Goes) entry.going.push_back(i);
    }
    plan.groups.push_back(std::move(entry));
  }
  return plan;
}

QModelIndex TickedPreviewModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) {
    if (static_cast<std::size_t>(row) >= shownRows_) return {};
    return createIndex(row, column, kGroupRowId);
  }
  if (IsCopyRow(parent) || static_cast<std::size_t>(parent.row()) >= shownRows_) return {};
  if (static_cast<std::uint32_t>(row) >= rows_[static_cast<std::size_t>(parent.row())].copyCount) {
    return {};
  }
  // Example: copy 2 under group row 4 gets internal id 5, which parent turns back into row 4.
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TickedPreviewModel::parent(const QModelIndex& child) const {
  if (!IsCopyRow(child)) return {};
  return createIndex(GroupRowOf(child), 0, kGroupRowId);
}

int TickedPreviewModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(shownRows_);
  if (IsCopyRow(parent) || parent.column() != 0) return 0;
  return static_cast<int>(rows_[static_cast<std::size_t>(parent.row())].copyCount);
}

// Asked for every row as the view lays them out: every group has copies, no copy has rows.
bool TickedPreviewModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return shownRows_ > 0;
  return !IsCopyRow(parent) && parent.column() == 0;
}

int TickedPreviewModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant TickedPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (IsCopyRow(index)) return CopyData(RowOf(index), index.row(), index.column(), role);
  return GroupData(rows_[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant TickedPreviewModel::GroupData(const GroupRow& row, int column, int role) const {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // A group with nothing tickable shows the subclass's every-other-protected text instead of
      // the going count.
      if (column == kState) {
        // The whole text in the hint too, where the column is too narrow for it.
        if (row.tickable == 0) return EveryOtherProtectedText();
        return GoingCountText(row.group, row.going);
      }
      if (column == kModified && row.tie) {
        if (role == Qt::DisplayRole) return Tr("tie: kept by name");
        return Tr(
            "The rule found several copies alike: the one that stays has no copy mark in "
            "its name (such as \" (1)\" or \" - Copy\") and lies outside folders such as "
            "Backup or Downloads");
      }
      if (column != kName) return {};
      if (role == Qt::DisplayRole) return GroupName(row.group);
      // The Name column's hint gives the path of the copy that stays.
      return Tr("Stays: %1").arg(CopyPath(row.group, row.kept));
    case Qt::CheckStateRole:
      if (column != kName || row.tickable == 0) return {};
      if (row.going == 0) return Qt::Unchecked;
      // None going is unchecked, all tickable going is checked, anything between is partial: 1 of
      // 3 tickable going shows partial.
      return row.going == row.tickable ? Qt::Checked : Qt::PartiallyChecked;
    default:
      return {};
  }
}

QString TickedPreviewModel::StateText(const GroupRow& row, int copy) const {
  switch (CopyAt(row, copy).mark) {
    case Mark::Stays:
      return Tr("stays");
    case Mark::Goes:
      // The going text depends on sharing_, which is why SetSharing repaints every shown row.
      return GoesText(row.group, static_cast<std::size_t>(copy), sharing_);
    case Mark::LeftAlone:
      return Tr("left alone");
    case Mark::Protected:
      return Tr("protected");
  }
  return {};
}

QVariant TickedPreviewModel::CopyData(const GroupRow& row, int copy, int column, int role) const {
  const auto place = static_cast<std::size_t>(copy);
  const Mark mark = CopyAt(row, copy).mark;
  switch (role) {
    case Qt::DisplayRole:
      if (column == kName) return CopyPath(row.group, place);
      if (column == kModified) return ModifiedText(row.group, place);
      if (column == kState) return StateText(row, copy);
      return {};
    case Qt::ToolTipRole:
      // The whole text, where the column is too narrow for it.
      if (column == kName) return CopyPathHint(row.group, place);
      if (column == kState) return StateText(row, copy);
      return {};
    case Qt::CheckStateRole:
      if (column != kName || !MayGo(mark)) return {};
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

bool TickedPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kName) return false;
  // Any state other than Unchecked counts as going, so setting a group to partly checked ticks all
  // of its tickable copies.
  const bool going = value.value<Qt::CheckState>() != Qt::Unchecked;
  if (IsCopyRow(index)) return SetCopyTicked(index, going);
  return SetGroupTicked(index.row(), going);
}

bool TickedPreviewModel::SetCopyTicked(const QModelIndex& copy, bool going) {
  GroupRow& row = RowOf(copy);
  if (!MayGo(CopyAt(row, copy.row()).mark)) return false;
  // The tick is recorded in choices_ so that a later Fill keeps it.
  choices_.SetCopyGoing(row.group, static_cast<std::size_t>(copy.row()), row.copyCount, going);
  userChanged_ = true;
  SetGoing(row, copy.row(), going);
  GroupChanged(GroupRowOf(copy));
  return true;
}

bool TickedPreviewModel::SetGroupTicked(int groupRow, bool going) {
  GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
  // A group with no tickable copy has no check box and refuses the change.
  if (row.tickable == 0) return false;
  choices_.SetGroupGoing(row.group, going);
  userChanged_ = true;
  for (std::uint32_t i = 0; i < row.copyCount; ++i) {
    // Copies for which MayGo is false are skipped, and SetGoing does nothing for a copy already in
    // the wanted state.
    if (MayGo(copies_[row.firstCopy + i].mark)) SetGoing(row, static_cast<int>(i), going);
  }
  GroupChanged(groupRow);
  return true;
}

Qt::ItemFlags TickedPreviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() != kName) return flags;
  const bool tickable = IsCopyRow(index)
                            ? MayGo(CopyAt(RowOf(index), index.row()).mark)
                            : rows_[static_cast<std::size_t>(index.row())].tickable > 0;
  if (tickable) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TickedPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return NameTitle();
    case kModified:
      return Tr("Modified");
    case kState:
      return Tr("Action");
    default:
      return {};
  }
}

}  // namespace corvane
