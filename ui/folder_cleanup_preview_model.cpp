/*
 * Previews a folder clean-up as a two-level tree: one row per copy set with at least two folders
 * and a chosen folder to keep, and beneath it one row per folder. Fill marks each folder as
 * staying, protected, left alone or going, from the user's stored choices or else the keep rule.
 * It also totals copies, bytes, touched groups and groups with nothing to tick. KeepFolder and
 * setData change marks, keep those totals and the per-set counts in step through SetGoing and
 * CountProtected, record the change in choices_, and repaint through SetChanged. Choice turns the
 * sets that have folders going into the clean-up to run.
 */
#include "ui/folder_cleanup_preview_model.h"

#include <QFont>
#include <optional>

#include "engine/datetime.h"
#include "ui/created_text.h"
#include "ui/display_text.h"
#include "ui/folder_set_list_model.h"
#include "ui/removal_report.h"

namespace corvane {
namespace {

// Set rows carry 0; folder rows their set's row plus one.
constexpr quintptr kSetRowId = 0;

QString Tr(const char* text) { return FolderCleanupPreviewModel::tr(text); }

}  // namespace

FolderCleanupPreviewModel::FolderCleanupPreviewModel(const std::vector<FolderCopySet>& sets,
                                                     QObject* parent)
    : QAbstractItemModel(parent), sets_(sets) {}

void FolderCleanupPreviewModel::Clear() {
  // The summary is reset with the rows, and its listeners are told after the views have been
  // reset.
  beginResetModel();
  rows_.clear();
  folders_.clear();
  summary_ = {};
  endResetModel();
  emit SummaryChanged();
}

void FolderCleanupPreviewModel::Fill(const KeepRule& rule,
                                     const ProtectedFolders& protectedFolders) {
  beginResetModel();
  // The rows are rebuilt from scratch, but choices_ is left as it is, so earlier ticks and kept
  // folders survive a new rule or a new set of protected folders.
  rows_.clear();
  folders_.clear();
  summary_ = {};
  for (std::size_t set = 0; set < sets_.size(); ++set) AddSet(set, rule, protectedFolders);
  endResetModel();
  emit SummaryChanged();
}

void FolderCleanupPreviewModel::AddSet(std::size_t s, const KeepRule& rule,
                                       const ProtectedFolders& protectedFolders) {
  const FolderCopySet& set = sets_[s];
  const std::size_t count = set.folders.size();
  // A set of one folder has nothing to clean up and gets no row.
  if (count < 2) return;
  const GroupChoices* choices = choices_.Of(s);
  std::optional<std::size_t> kept;
  // A stored kept folder counts only while it is still in range; otherwise the keep rule picks
  // one, and a set for which it picks none gets no row.
  if (choices != nullptr && choices->kept && *choices->kept < count) {
    kept = choices->kept;
  } else {
    kept = KeptFolder(set, rule);
  }
  if (!kept) return;
  // The folder marks are stored flat: this set's marks start at the current end of folders_ and
  // take `count` places in a row.
  SetRow row{static_cast<std::uint32_t>(s),
             static_cast<std::uint32_t>(folders_.size()),
             static_cast<std::uint32_t>(count),
             static_cast<std::uint32_t>(*kept),
             0,
             0};
  for (std::size_t f = 0; f < count; ++f) {
    Folder folder;
    folder.inProtectedFolder = protectedFolders.Hold(set.folders[f].path);
    // The kept folder never goes, and a protected one can't be ticked; only the remaining folders
    // count as tickable.
    if (f == *kept) {
      folder.mark = Mark::Stays;
    } else if (folder.inProtectedFolder) {
      folder.mark = Mark::Protected;
    } else {
      ++row.tickable;
      if (choices != nullptr && choices->Spares(f)) {
        folder.mark = Mark::LeftAlone;
      } else {
        ++row.going;
        // Every going folder adds the whole set's size: 3 going folders of a set of 2 MB add 6 MB.
        summary_.bytes += set.Bytes();
      }
    }
    folders_.push_back(folder);
  }
  summary_.copies += row.going;
  if (row.going > 0) ++summary_.groups;
  // A set in which no folder can be ticked counts as protected.
  CountProtected(row, 1);
  rows_.push_back(row);
}

bool FolderCleanupPreviewModel::IsFolderRow(const QModelIndex& index) {
  return index.isValid() && index.internalId() != kSetRowId;
}

bool FolderCleanupPreviewModel::CanKeep(const QModelIndex& index) const {
  // Every folder row other than the one that stays can be made the kept folder, including a
  // protected one.
  return IsFolderRow(index) && FolderAt(RowOf(index), index.row()).mark != Mark::Stays;
}

void FolderCleanupPreviewModel::SetGoing(SetRow& row, int folder, bool going) {
  Mark& mark = FolderAt(row, folder).mark;
  // Setting a folder to the state it already has changes nothing, so counts are never doubled.
  if ((mark == Mark::Goes) == going) return;
  mark = going ? Mark::Goes : Mark::LeftAlone;
  // The touched-group count follows only the set's going count crossing zero; going from 1 to 0
  // lowers it by one.
  const bool wasTouched = row.going > 0;
  const std::int64_t size = SetOf(row).Bytes();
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

void FolderCleanupPreviewModel::CountProtected(const SetRow& row, int sign) {
  // Only sets with no tickable folder are counted. Callers pass -1 before changing `tickable` and
  // +1 after it, so a set moves in or out of the count exactly when it crosses zero.
  if (row.tickable != 0) return;
  if (sign > 0) {
    ++summary_.protectedGroups;
  } else {
    --summary_.protectedGroups;
  }
}

void FolderCleanupPreviewModel::SetChanged(int setRow) {
  const SetRow& row = rows_[static_cast<std::size_t>(setRow)];
  const QModelIndex set = index(setRow, 0);
  // The set row and every one of its folder rows are repainted, since the set's check state and
  // tally depend on each folder.
  emit dataChanged(set, index(setRow, kColumnCount - 1));
  emit dataChanged(index(0, 0, set),
                   index(static_cast<int>(row.folderCount) - 1, kColumnCount - 1, set));
  emit SummaryChanged();
}

bool FolderCleanupPreviewModel::KeepFolder(const QModelIndex& folder) {
  if (!IsFolderRow(folder)) return false;
  // A folder row's internal id is its set's row plus one.
  const int setRow = static_cast<int>(folder.internalId() - 1);
  SetRow& row = RowOf(folder);
  Folder& chosen = FolderAt(row, folder.row());
  // Keeping the folder that already stays changes nothing.
  if (chosen.mark == Mark::Stays) return true;
  // Recorded so that the next Fill keeps the same folder.
  choices_.Keep(row.set, static_cast<std::size_t>(folder.row()));
  // The set leaves the protected count before `tickable` changes, and is counted again afterwards.
  CountProtected(row, -1);
  // The folder that stayed goes, unless it is protected or the user unticked it.
  const int left = static_cast<int>(row.kept);
  // The folder that stayed becomes tickable unless it is protected, and it goes unless the user
  // spared it.
  Folder& former = FolderAt(row, left);
  former.mark = former.inProtectedFolder ? Mark::Protected : Mark::LeftAlone;
  if (!former.inProtectedFolder) {
    ++row.tickable;
    const GroupChoices* choices = choices_.Of(row.set);
    if (choices == nullptr || !choices->Spares(row.kept)) SetGoing(row, left, true);
  }
  // Only a folder that could be ticked stops going and gives up its tick; a protected folder that
  // is chosen leaves `tickable` as it was.
  if (chosen.mark == Mark::Goes || chosen.mark == Mark::LeftAlone) {
    SetGoing(row, folder.row(), false);
    --row.tickable;
  }
  chosen.mark = Mark::Stays;
  row.kept = static_cast<std::uint32_t>(folder.row());
  CountProtected(row, 1);
  SetChanged(setRow);
  return true;
}

FolderCleanupChoice FolderCleanupPreviewModel::Choice() const {
  FolderCleanupChoice choice;
  for (const SetRow& row : rows_) {
    if (row.going == 0) continue;
    const FolderCopySet& set = SetOf(row);
    // The folder that stays first: the clean-up acts on the others only.
    FolderCopySet going{.folders = {set.folders[row.kept]}, .sameNames = set.sameNames};
    for (std::uint32_t f = 0; f < row.folderCount; ++f) {
      if (folders_[row.firstFolder + f].mark == Mark::Goes) going.folders.push_back(set.folders[f]);
    }
    choice.sets.push_back(std::move(going));
    choice.keeps.emplace_back(0);
  }
  return choice;
}

QModelIndex FolderCleanupPreviewModel::index(int row, int column, const QModelIndex& parent) const {
  // Set rows hang off the root with id 0; folder rows hang off a set row and carry that row plus
  // one; folder rows have no children.
  if (row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) {
    if (static_cast<std::size_t>(row) >= rows_.size()) return {};
    return createIndex(row, column, kSetRowId);
  }
  if (IsFolderRow(parent) || static_cast<std::size_t>(parent.row()) >= rows_.size()) return {};
  if (static_cast<std::uint32_t>(row) >=
      rows_[static_cast<std::size_t>(parent.row())].folderCount) {
    return {};
  }
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex FolderCleanupPreviewModel::parent(const QModelIndex& child) const {
  if (!IsFolderRow(child)) return {};
  // The parent is the set row, rebuilt from the id.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kSetRowId);
}

int FolderCleanupPreviewModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(rows_.size());
  // Only column 0 of a set row has children.
  if (IsFolderRow(parent) || parent.column() != 0) return 0;
  return static_cast<int>(rows_[static_cast<std::size_t>(parent.row())].folderCount);
}

int FolderCleanupPreviewModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QString FolderCleanupPreviewModel::SetCountText(std::size_t going, std::size_t folders,
                                                std::int64_t size) {
  // With 2 going, 3 folders and a set of 4 MB, this reads "2 of 3 folders go", then the size of
  // one copy.
  return Tr("%1 of %2 folders go, %3 each").arg(going).arg(folders).arg(SizeText(size));
}

QVariant FolderCleanupPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (IsFolderRow(index)) return FolderData(RowOf(index), index.row(), index.column(), role);
  return SetData(rows_[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant FolderCleanupPreviewModel::SetData(const SetRow& row, int column, int role) const {
  const FolderCopySet& set = SetOf(row);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (column == kState) {
        if (row.tickable == 0) return Tr("left alone (every other folder is protected)");
        return SetCountText(row.going, row.folderCount, set.Bytes());
      }
      if (column != kFolder) return {};
      // The row shows the first folder's name; its hint names the folder that stays.
      if (role == Qt::DisplayRole) return FolderName(set.folders.front().path);
      return Tr("Stays: %1").arg(DisplayText(set.folders[row.kept].path));
    case Qt::CheckStateRole:
      if (column != kFolder || row.tickable == 0) return {};
      // With 3 tickable folders, 0 going is unchecked, 3 is checked and 2 is partly checked.
      if (row.going == 0) return Qt::Unchecked;
      return row.going == row.tickable ? Qt::Checked : Qt::PartiallyChecked;
    default:
      return {};
  }
}

// A clean-up never takes away what the scan did not look at: such a folder keeps it, and stays.
QString FolderCleanupPreviewModel::StateText(const SetRow& row, int folder) const {
  switch (FolderAt(row, folder).mark) {
    case Mark::Stays:
      return Tr("stays");
    case Mark::Goes:
      return SetOf(row).folders[static_cast<std::size_t>(folder)].holdsLeftOut
                 ? Tr("its copies go; it stays with the files not scanned")
                 : Tr("goes");
    case Mark::LeftAlone:
      return Tr("left alone");
    case Mark::Protected:
      return Tr("protected");
  }
  return {};
}

QVariant FolderCleanupPreviewModel::FolderData(const SetRow& row, int folder, int column,
                                               int role) const {
  const CopyFolder& shown = SetOf(row).folders[static_cast<std::size_t>(folder)];
  const Mark mark = FolderAt(row, folder).mark;
  switch (role) {
    case Qt::DisplayRole:
      if (column == kFolder) return DisplayText(shown.path);
      if (column == kModified) {
        // A zero time shows an empty cell.
        if (shown.modified == FileTime{}) return QString();
        return CreatedText(FileTimeToDateTime(shown.modified));
      }
      if (column == kState) return StateText(row, folder);
      return {};
    case Qt::ToolTipRole:
      if (column == kFolder) return DisplayText(shown.path);
      if (column == kState) return StateText(row, folder);
      return {};
    case Qt::CheckStateRole:
      // Folders that stay or are protected show no check box.
      if (column != kFolder || mark == Mark::Stays || mark == Mark::Protected) return {};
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

bool FolderCleanupPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kFolder) return false;
  // A partly checked state counts as going.
  const bool going = value.value<Qt::CheckState>() != Qt::Unchecked;
  if (IsFolderRow(index)) {
    SetRow& row = RowOf(index);
    const Mark mark = FolderAt(row, index.row()).mark;
    // Only folders that can be ticked accept a change.
    if (mark != Mark::Goes && mark != Mark::LeftAlone) return false;
    choices_.SetCopyGoing(row.set, static_cast<std::size_t>(index.row()), row.folderCount, going);
    SetGoing(row, index.row(), going);
    SetChanged(static_cast<int>(index.internalId() - 1));
    return true;
  }
  SetRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (row.tickable == 0) return false;
  // Ticking a set sets every tickable folder in it; folders that stay or are protected are not
  // touched.
  choices_.SetGroupGoing(row.set, going);
  for (std::uint32_t f = 0; f < row.folderCount; ++f) {
    const Mark mark = folders_[row.firstFolder + f].mark;
    if (mark == Mark::Goes || mark == Mark::LeftAlone) SetGoing(row, static_cast<int>(f), going);
  }
  SetChanged(index.row());
  return true;
}

Qt::ItemFlags FolderCleanupPreviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() != kFolder) return flags;
  if (!IsFolderRow(index)) {
    // A set row gets a check box only when it has a tickable folder.
    if (rows_[static_cast<std::size_t>(index.row())].tickable > 0) {
      flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
  }
  const Mark mark = FolderAt(RowOf(index), index.row()).mark;
  if (mark == Mark::Goes || mark == Mark::LeftAlone) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant FolderCleanupPreviewModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kFolder:
      return Tr("Folder");
    case kModified:
      return Tr("Modified");
    case kState:
      return Tr("Action");
    default:
      return {};
  }
}

}  // namespace corvane
