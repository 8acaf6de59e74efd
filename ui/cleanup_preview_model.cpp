/*
 * Builds the preview tree of a clean-up plan over a read-only duplicate index, and lets the user
 * change it. AddGroups gives each copy a mark (stays, goes, left alone, protected) and stores the
 * marks in one flat copies_ array. Each GroupRow holds a slice of that array plus running counts
 * of copies going and copies that may go. KeepCopy and setData change marks through SetGoing,
 * which keeps those counts and summary_ in step, and they record the user's choice in choices_ so
 * that later AddGroups calls apply it again. The Qt model methods see rows_ only up to shownRows_,
 * and a copy's index carries its group row in the internal id.
 */
#include "ui/cleanup_preview_model.h"

#include <QFont>
#include <algorithm>
#include <optional>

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

}  // namespace

CleanupPreviewModel::CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent)
    : QAbstractItemModel(parent), groups_(groups) {
  // names_ is one flat array with a slot for every location of every group, and firstLocation_
  // gives each group's offset into it. For example, groups of 3, 2 and 4 locations get offsets 0,
  // 3 and 5, and names_ gets nine NotAsked slots.
  firstLocation_.reserve(groups_.Count());
  std::size_t locations = 0;
  for (std::size_t g = 0; g < groups_.Count(); ++g) {
    firstLocation_.push_back(locations);
    locations += groups_[g].LocationCount();
  }
  names_.assign(locations, Names::NotAsked);
}

void CleanupPreviewModel::Clear() {
  // Only the plan is dropped; names_ keeps its answers, so a later plan does not ask the system
  // again.
  beginResetModel();
  rows_.clear();
  copies_.clear();
  summary_ = {};
  shownRows_ = 0;
  endResetModel();
  emit SummaryChanged();
}

void CleanupPreviewModel::AddGroups(std::size_t first, std::size_t end, const KeepRule& rule,
                                    const ProtectedFolders& protectedFolders) {
  // An `end` past the index stops at its last group. SummaryChanged is emitted once for the whole
  // slice.
  for (std::size_t g = first; g < std::min(end, groups_.Count()); ++g) {
    AddGroup(g, rule, protectedFolders);
  }
  emit SummaryChanged();
}

void CleanupPreviewModel::ShowAppended() {
  // Announces only the rows added since the last call, as one insertion. For example, with 40
  // shown and 100 built it inserts rows 40 to 99. shownRows_ is updated between begin and end so
  // the view's next rowCount includes them.
  if (shownRows_ == rows_.size()) return;
  beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows_.size()) - 1);
  shownRows_ = rows_.size();
  endInsertRows();
}

void CleanupPreviewModel::AddGroup(std::size_t g, const KeepRule& rule,
                                   const ProtectedFolders& protectedFolders) {
  const DuplicateGroup& group = groups_[g];
  const std::size_t count = group.LocationCount();
  // A group of one location has nothing to remove and gets no row.
  if (count < 2) return;
  const GroupChoices* choices = choices_.Of(g);
  std::optional<std::size_t> kept;
  // The user's kept copy is used only while it still names a location inside this group; otherwise
  // the rule chooses.
  if (choices != nullptr && choices->kept && *choices->kept < count) {
    kept = choices->kept;
  } else {
    kept = KeptLocation(group, rule);
  }
  if (!kept) return;
  // going and tickable start at zero and are counted in the loop below.
  GroupRow row{static_cast<std::uint32_t>(g),
               static_cast<std::uint32_t>(copies_.size()),
               static_cast<std::uint32_t>(count),
               static_cast<std::uint32_t>(*kept),
               0,
               0};
  // The kept copy stays even when it sits in a protected folder. Other protected copies can never
  // be ticked. Every remaining copy may be ticked, and it goes unless the user spared it; only a
  // going copy adds bytes.
  for (std::size_t i = 0; i < count; ++i) {
    Copy copy;
    copy.inProtectedFolder = protectedFolders.Hold(group.Folder(i));
    if (i == *kept) {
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
        summary_.bytes += BytesFreed(g, i);
      }
    }
    copies_.push_back(copy);
  }
  summary_.copies += row.going;
  // A group counts in the summary only when at least one of its copies goes.
  if (row.going > 0) ++summary_.groups;
  CountProtected(row, 1);
  rows_.push_back(row);
}

bool CleanupPreviewModel::IsCopyRow(const QModelIndex& index) {
  // Group rows carry internal id 0 and copy rows carry their group's row plus one, so any nonzero
  // id marks a copy.
  return index.isValid() && index.internalId() != kGroupRowId;
}

bool CleanupPreviewModel::CanKeep(const QModelIndex& index) const {
  if (!IsCopyRow(index)) return false;
  return CopyAt(RowOf(index), index.row()).mark != Mark::Stays;
}

void CleanupPreviewModel::SetGoing(GroupRow& row, int copyRow, bool going) {
  Copy& copy = CopyAt(row, copyRow);
  // Returns when the copy is already in the requested state, so repeated calls never count twice.
  if ((copy.mark == Mark::Goes) == going) return;
  copy.mark = going ? Mark::Goes : Mark::LeftAlone;
  const bool wasTouched = row.going > 0;
  // BytesFreed caches each location's answer, so unticking subtracts exactly what ticking added.
  const std::int64_t size = BytesFreed(row.group, static_cast<std::size_t>(copyRow));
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
  // A group joins the summary when its going count rises from 0, and leaves it when the count
  // falls back to 0. For example, unticking the last going copy turns 1 into 0 and takes one off
  // summary_.groups.
  if (touched && !wasTouched) ++summary_.groups;
  if (!touched && wasTouched) --summary_.groups;
}

void CleanupPreviewModel::CountProtected(const GroupRow& row, int sign) {
  // Only a group with nothing that may go counts as protected. A sign of 1 adds the group, and any
  // other sign takes it out.
  if (row.tickable != 0) return;
  if (sign > 0) {
    ++summary_.protectedGroups;
  } else {
    --summary_.protectedGroups;
  }
}

bool CleanupPreviewModel::Spared(const GroupRow& row, std::size_t copy) const {
  const GroupChoices* choices = choices_.Of(row.group);
  return choices != nullptr && choices->Spares(copy);
}

std::int64_t CleanupPreviewModel::BytesFreed(std::size_t group, std::size_t location) {
  // The system is asked only once for each location, at the first time that copy goes. Copies
  // whose file has other names count 0 bytes.
  Names& names = names_[firstLocation_[group] + location];
  if (names == Names::NotAsked) {
    names = HeldByOtherNames(groups_[group], location) ? Names::Several : Names::One;
  }
  return names == Names::One ? groups_[group].Size() : 0;
}

void CleanupPreviewModel::GroupChanged(int groupRow) {
  const GroupRow& row = rows_[static_cast<std::size_t>(groupRow)];
  const QModelIndex group = index(groupRow, 0);
  // Repaints the group row and every copy row under it, because a change to one copy also changes
  // the group's tick and text.
  emit dataChanged(group, index(groupRow, kColumnCount - 1));
  emit dataChanged(index(0, 0, group),
                   index(static_cast<int>(row.copyCount) - 1, kColumnCount - 1, group));
  emit SummaryChanged();
}

bool CleanupPreviewModel::KeepCopy(const QModelIndex& copy) {
  if (!IsCopyRow(copy)) return false;
  // The group row is recovered from the copy's internal id.
  const int groupRow = static_cast<int>(copy.internalId() - 1);
  GroupRow& row = RowOf(copy);
  Copy& chosen = CopyAt(row, copy.row());
  if (chosen.mark == Mark::Stays) return true;
  choices_.Keep(row.group, static_cast<std::size_t>(copy.row()));
  // This must run before tickable changes, so the group leaves the protected count under its old
  // state.
  CountProtected(row, -1);
  // The copy that stayed goes, unless it is protected or the user unticked it.
  const int left = static_cast<int>(row.kept);
  Copy& former = CopyAt(row, left);
  former.mark = former.inProtectedFolder ? Mark::Protected : Mark::LeftAlone;
  if (!former.inProtectedFolder) {
    ++row.tickable;
    // row.kept still names the former copy here, so Spared looks up the user's choice for that
    // copy.
    if (!Spared(row, row.kept)) SetGoing(row, left, true);
  }
  // A chosen copy that was tickable is unticked through SetGoing so the counts drop with it. A
  // chosen protected copy was never tickable, so tickable does not change. For example, with A
  // kept, B protected and C going, keeping B makes A tickable and going, so going and tickable
  // both end at 2.
  if (chosen.mark == Mark::Goes || chosen.mark == Mark::LeftAlone) {
    SetGoing(row, copy.row(), false);
    --row.tickable;
  }
  chosen.mark = Mark::Stays;
  row.kept = static_cast<std::uint32_t>(copy.row());
  CountProtected(row, 1);
  GroupChanged(groupRow);
  return true;
}

CleanupPlan CleanupPreviewModel::Plan() const {
  // Includes rows built but not yet shown. Skips groups with nothing going, and lists the going
  // copies by their place in the group, in order.
  CleanupPlan plan;
  for (const GroupRow& row : rows_) {
    if (row.going == 0) continue;
    GroupPlan entry{row.group, row.kept, {}};
    for (std::uint32_t i = 0; i < row.copyCount; ++i) {
      if (copies_[row.firstCopy + i].mark == Mark::Goes) entry.going.push_back(i);
    }
    plan.groups.push_back(std::move(entry));
  }
  return plan;
}

QModelIndex CleanupPreviewModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) {
    // Only shown rows have indexes; rows built but not yet inserted stay invisible to the view.
    if (static_cast<std::size_t>(row) >= shownRows_) return {};
    return createIndex(row, column, kGroupRowId);
  }
  if (IsCopyRow(parent) || static_cast<std::size_t>(parent.row()) >= shownRows_) return {};
  if (static_cast<std::uint32_t>(row) >= rows_[static_cast<std::size_t>(parent.row())].copyCount) {
    return {};
  }
  // A copy index stores its parent group's row plus one, which parent() and RowOf decode.
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex CleanupPreviewModel::parent(const QModelIndex& child) const {
  if (!IsCopyRow(child)) return {};
  // Parents are always given in column 0, the column that rowCount gives children.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRowId);
}

int CleanupPreviewModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(shownRows_);
  // Only a group row in column 0 has children, matching parent().
  if (IsCopyRow(parent) || parent.column() != 0) return 0;
  return static_cast<int>(rows_[static_cast<std::size_t>(parent.row())].copyCount);
}

// Asked for every row as the view lays them out: every group has copies, no copy has rows.
bool CleanupPreviewModel::hasChildren(const QModelIndex& parent) const {
  // At the root, there are children only once some rows have been shown.
  if (!parent.isValid()) return shownRows_ > 0;
  return !IsCopyRow(parent) && parent.column() == 0;
}

int CleanupPreviewModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QString CleanupPreviewModel::GroupCountText(std::size_t going, std::size_t copies,
                                            std::int64_t size) {
  return Tr("%1 of %2 copies go, %3 each").arg(going).arg(copies).arg(SizeText(size));
}

QVariant CleanupPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // RowOf reads the group from the internal id, so copy indexes need no stored pointer.
  if (IsCopyRow(index)) return CopyData(RowOf(index), index.row(), index.column(), role);
  return GroupData(rows_[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant CleanupPreviewModel::GroupData(const GroupRow& row, int column, int role) const {
  const DuplicateGroup& group = groups_[row.group];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (column == kState) {
        // The whole text in the hint too, where the column is too narrow for it.
        if (row.tickable == 0) return Tr("left alone (every other copy is protected)");
        // For example, with 2 of 3 copies going this reads "2 of 3 copies go", followed by the
        // group's size per copy.
        return GroupCountText(row.going, row.copyCount, group.Size());
      }
      if (column != kCopy) return {};
      // The group row shows the file's name, and its hint shows the path of the copy that stays.
      if (role == Qt::DisplayRole) return DisplayText(group.FileName());
      return Tr("Stays: %1").arg(DisplayText(group.FullPath(row.kept)));
    case Qt::CheckStateRole:
      if (column != kCopy || row.tickable == 0) return {};
      if (row.going == 0) return Qt::Unchecked;
      // Tri-state tick: for example, with tickable 3 and going 2 the group shows PartiallyChecked.
      return row.going == row.tickable ? Qt::Checked : Qt::PartiallyChecked;
    default:
      return {};
  }
}

QString CleanupPreviewModel::StateText(const GroupRow& row, int copy) const {
  switch (CopyAt(row, copy).mark) {
    case Mark::Stays:
      return Tr("stays");
    case Mark::Goes:
      // Every path that marks a copy Goes calls BytesFreed first, so its slot in names_ has been
      // asked by now.
      return NamesOf(row.group, static_cast<std::size_t>(copy)) == Names::Several
                 ? Tr("goes (frees nothing: other names hold it)")
                 : Tr("goes");
    case Mark::LeftAlone:
      return Tr("left alone");
    case Mark::Protected:
      return Tr("protected");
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
      if (column == kState) return StateText(row, copy);
      return {};
    case Qt::ToolTipRole:
      // The whole text, where the column is too narrow for it.
      if (column == kState) return StateText(row, copy);
      return {};
    case Qt::CheckStateRole:
      // Only copies that may go get a check box; the kept copy and protected copies do not.
      if (column != kCopy || mark == Mark::Stays || mark == Mark::Protected) return {};
      return mark == Mark::Goes ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
      // The copy that stays is drawn in bold.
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
  // Any state other than Unchecked, including PartiallyChecked, counts as ticking.
  const bool going = value.value<Qt::CheckState>() != Qt::Unchecked;
  if (IsCopyRow(index)) {
    GroupRow& row = RowOf(index);
    const Mark mark = CopyAt(row, index.row()).mark;
    // Checks the mark before recording, so the choice is stored only for copies that may go.
    if (mark != Mark::Goes && mark != Mark::LeftAlone) return false;
    choices_.SetCopyGoing(row.group, static_cast<std::size_t>(index.row()), row.copyCount, going);
    SetGoing(row, index.row(), going);
    GroupChanged(static_cast<int>(index.internalId() - 1));
    return true;
  }
  GroupRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (row.tickable == 0) return false;
  // A group tick sets every copy that may go, and leaves the kept copy and the protected ones as
  // they are.
  choices_.SetGroupGoing(row.group, going);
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
  // Check boxes appear only in the Copy column: on groups with copies that may go, and on those
  // copies.
  if (index.column() != kCopy) return flags;
  if (!IsCopyRow(index)) {
    if (rows_[static_cast<std::size_t>(index.row())].tickable > 0) {
      flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
  }
  const Mark mark = CopyAt(RowOf(index), index.row()).mark;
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
