#pragma once

#include <QAbstractItemModel>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cleanup.h"
#include "engine/cleanup_choices.h"
#include "engine/cleanup_plan.h"
#include "engine/keep_rule.h"
#include "engine/protected_folders.h"

namespace corvane {

// A clean-up's plan as a tree to look at and change before anything happens: a row for each group
// the plan names a copy to keep in, and under it a row for each of its copies, the one that stays
// marked. A copy that goes has a check box; unticking it, or its whole group, leaves it alone. A
// group whose every other copy is protected is shown left alone. A copy whose file has other names
// (hard links) frees nothing and its bytes do not count in the summary. What the user changes is
// kept apart from the plan and applied to every plan shown after, whatever its rule or protected
// folders. It only reads the index, which must not change while the model shows it.
class CleanupPreviewModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { kCopy, kModified, kState, kColumnCount };

  explicit CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent = nullptr);

  // Shows nothing; the user's choices stay for the next plan.
  void Clear();
  // Plans the groups [first, end) of the index and adds them below those there, which must come
  // before them in the index. In each group the copy the user chose stays, or else the one the
  // rule names; a group with neither is left out. Every other copy goes unless it is in a
  // protected folder or the user unticked it or its group. The groups count in the summary at
  // once but show only with ShowAppended: the view lays out all its rows anew on each insertion,
  // so a large plan added in slices is shown in one go.
  void AddGroups(std::size_t first, std::size_t end, const KeepRule& rule,
                 const ProtectedFolders& protectedFolders);
  void ShowAppended();
  // Makes the copy at `copy` the one that stays in its group; the one that stayed goes, unless it
  // is protected or unticked. False when `copy` is no copy row.
  bool KeepCopy(const QModelIndex& copy);
  // Whether `index` is the row of a copy (not of a group).
  static bool IsCopyRow(const QModelIndex& index);
  // Whether `index` is the row of a copy that does not stay now.
  bool CanKeep(const QModelIndex& index) const;

  // A group's text in the Action column: "1 of 2 copies go, 196.1 KiB each".
  static QString GroupCountText(std::size_t going, std::size_t copies, std::int64_t size);

  // The ticked copies, as the clean-up takes them.
  CleanupPlan Plan() const;
  CleanupSummary Summary() const { return summary_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The ticks changed, and with them the summary.
  void SummaryChanged();

 private:
  enum class Mark : std::uint8_t { Stays, Goes, LeftAlone, Protected };
  // Whether the copy's file has other names, asked the first time it goes.
  enum class Names : std::uint8_t { NotAsked, One, Several };
  struct Copy {
    Mark mark = Mark::Goes;
    bool inProtectedFolder = false;
  };
  struct GroupRow {
    std::uint32_t group = 0;      // its place in the index
    std::uint32_t firstCopy = 0;  // into copies_
    std::uint32_t copyCount = 0;
    std::uint32_t kept = 0;      // the copy that stays
    std::uint32_t going = 0;     // copies ticked
    std::uint32_t tickable = 0;  // copies that may go: none when every other copy is protected
  };

  QVariant GroupData(const GroupRow& row, int column, int role) const;
  QVariant CopyData(const GroupRow& row, int copy, int column, int role) const;
  QString StateText(const GroupRow& row, int copy) const;
  Copy& CopyAt(const GroupRow& row, int copy) {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  const Copy& CopyAt(const GroupRow& row, int copy) const {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  GroupRow& RowOf(const QModelIndex& copy) {
    return rows_[static_cast<std::size_t>(copy.internalId() - 1)];
  }
  const GroupRow& RowOf(const QModelIndex& copy) const {
    return rows_[static_cast<std::size_t>(copy.internalId() - 1)];
  }
  void AddGroup(std::size_t group, const KeepRule& rule, const ProtectedFolders& protectedFolders);
  // Ticks or unticks one copy that may go, keeping the counts in step.
  void SetGoing(GroupRow& row, int copyRow, bool going);
  // Counts a group left alone for its protected copies in the summary, or takes it out.
  void CountProtected(const GroupRow& row, int sign);
  bool Spared(const GroupRow& row, std::size_t copy) const;
  // The bytes removing a going copy frees: none while other names hold its file.
  std::int64_t BytesFreed(std::size_t group, std::size_t location);
  Names NamesOf(std::size_t group, std::size_t location) const {
    return names_[firstLocation_[group] + location];
  }
  void GroupChanged(int groupRow);

  const DuplicateIndex& groups_;
  CleanupChoices choices_;
  // Asked once for the dialog's life: a change of rule does not ask the system again.
  std::vector<std::size_t> firstLocation_;  // each group's first place in names_
  std::vector<Names> names_;
  std::vector<GroupRow> rows_;
  std::size_t shownRows_ = 0;  // rows_[0, shownRows_) are in the view
  std::vector<Copy> copies_;
  CleanupSummary summary_;
};

}  // namespace corvane
