/*
 * Builds the list of folder copy sets and shows it in the upper table of the Folders view.
 * FolderSetsToShow finds the sets from the duplicate groups and the scanned folders and orders
 * them by the bytes a clean-up could free. The model keeps a pointer to a vector it does not own;
 * Fill sets that pointer and Clear drops it, each inside a model reset with the sort reapplied.
 * SetAt maps a sorted row back to a set through ItemAt and returns null for any place outside the
 * vector. A set with no name of its own is named after the last part of its first folder's path,
 * both on screen and when sorted by name.
 */
#include "ui/folders/folder_set_list_model.h"

#include <QLocale>
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/scan/name_rules.h"
#include "ui/widgets/display_text.h"

namespace corvane {

namespace {

// The last part of a path; the whole path for the root.
std::string_view LastPart(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes were trimmed above, but a lone "/" is kept. For "a/b/", trimming gives "a/b"
  // and the result is "b". A path with no slash comes back whole.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

// A set made here rather than by the search has no name of its own: its first folder's.
std::string_view SetName(const FolderCopySet& set) {
  // A set named by the search keeps that name, and a set with no folders has no first folder, so
  // it returns its own name as it is.
  if (!set.name.empty() || set.folders.empty()) return set.name;
  return LastPart(set.folders.front().path);
}

}  // namespace

std::vector<FolderCopySet> FolderSetsToShow(const DuplicateIndex& groups,
                                            const ScannedFolders& scanned) {
  std::vector<FolderCopySet> sets = FindFolderCopies(groups, scanned);
  // The larger saving comes first, and stable_sort keeps the finder's order among sets that free
  // equal bytes.
  std::stable_sort(sets.begin(), sets.end(), [](const FolderCopySet& a, const FolderCopySet& b) {
    return a.BytesToFree() > b.BytesToFree();
  });
  return sets;
}

QString FolderName(const FolderCopySet& set) { return DisplayText(SetName(set)); }

FolderSetListModel::FolderSetListModel(QObject* parent) : SortableTableModel(parent) {}

void FolderSetListModel::Fill(const std::vector<FolderCopySet>& sets) {
  beginResetModel();
  sets_ = &sets;
  ApplySort();
  endResetModel();
}

void FolderSetListModel::Clear() {
  beginResetModel();
  sets_ = nullptr;
  ApplySort();
  endResetModel();
}

const FolderCopySet* FolderSetListModel::SetAt(int row) const {
  const int set = ItemAt(row);
  // Any place outside the vector, a negative one included, gives null instead of a set.
  if (sets_ == nullptr || set < 0 || set >= static_cast<int>(sets_->size())) return nullptr;
  return &(*sets_)[static_cast<std::size_t>(set)];
}

int FolderSetListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || sets_ == nullptr) return 0;
  return static_cast<int>(sets_->size());
}

int FolderSetListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FolderSetListModel::data(const QModelIndex& index, int role) const {
  const FolderCopySet* set = index.isValid() ? SetAt(index.row()) : nullptr;
  // A set without folders gets nothing in any role.
  if (set == nullptr || set->folders.empty()) return {};
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kFolderName:
        return FolderName(*set);
      case kFiles:
        return QString::number(set->Files());
      case kSize:
        // Sizes show one decimal in IEC units: 3400000 bytes shows as "3.2 MiB". The tool tip
        // holds the exact count.
        return QLocale().formattedDataSize(set->Bytes(), 1, QLocale::DataSizeIecFormat);
      case kFolders:
        return QString::number(set->folders.size());
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole && index.column() == kFolderName) {
    return set->sameNames ? tr("The same files, with the same names, in each folder")
                          : tr("The same files in each folder, under other names");
  }
  if (role == Qt::ToolTipRole && index.column() == kSize) {
    return tr("%1 bytes").arg(set->Bytes());
  }
  // Every column but the name holds a number and is right-aligned, matching the headers.
  if (role == Qt::TextAlignmentRole && index.column() != kFolderName) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant FolderSetListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
  if (role == Qt::DisplayRole) {
    switch (section) {
      case kFolderName:
        return tr("Folder");
      case kFiles:
        return tr("Files");
      case kSize:
        return tr("Size");
      case kFolders:
        return tr("Folders");
      default:
        return {};
    }
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue((section == kFolderName ? Qt::AlignLeft : Qt::AlignRight) |
                               Qt::AlignVCenter);
  }
  return {};
}

// Names by their folded letters, so that letter case does not part them.
void FolderSetListModel::SortBy(RowOrder& order, int column, bool descending) const {
  // The comparisons take item places, which are indices into the sets vector, not view rows.
  const std::vector<FolderCopySet>& sets = *sets_;
  const auto at = [&sets](int set) -> const FolderCopySet& {
    return sets[static_cast<std::size_t>(set)];
  };
  const int count = rowCount();
  switch (column) {
    case kFolderName: {
      // Each set's name is folded once into a key before sorting, so the comparisons only compare
      // ready strings.
      std::vector<std::string> keys(static_cast<std::size_t>(count));
      for (int set = 0; set < count; ++set) {
        FoldName(SetName(at(set)), keys[static_cast<std::size_t>(set)]);
      }
      order.Sort(
          count,
          [&keys](int a, int b) {
            return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
          },
          descending);
      break;
    }
    case kFiles:
      order.Sort(
          count, [&](int a, int b) { return at(a).Files() < at(b).Files(); }, descending);
      break;
    case kSize:
      order.Sort(
          count, [&](int a, int b) { return at(a).Bytes() < at(b).Bytes(); }, descending);
      break;
    case kFolders:
      order.Sort(
          count, [&](int a, int b) { return at(a).folders.size() < at(b).folders.size(); },
          descending);
      break;
    default:
      // An unknown column, such as the -1 that ShowFoundOrder sets, gives back the vector's order,
      // which FolderSetsToShow left largest saving first.
      order.Reset();
  }
}

}  // namespace corvane
