#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <vector>

#include "engine/cleanup.h"
#include "engine/cleanup_plan.h"
#include "engine/protected_folders.h"

namespace corvane {

// A clean-up's plan as a tree to look at and change before anything happens: a row for each group
// touched, and under it a row for each of its copies, the one that stays marked. A copy that goes
// has a check box; unticking it, or its whole group, leaves it alone. A copy whose file has other
// names (hard links) frees nothing and its bytes do not count in the summary. It only reads the
// index, which must not change while the model shows it.
class CleanupPreviewModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { kCopy, kModified, kState, kColumnCount };

  explicit CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent = nullptr);

  // Shows the plan with every copy it acts on ticked; a copy in a protected folder has no box.
  void SetPlan(const CleanupPlan& plan, const ProtectedFolders& protectedFolders);
  // Shows nothing.
  void Clear();
  // Adds the groups of a plan below those there, which must come before them in the index. They
  // count in the summary at once but show only with ShowAppended: the view lays out all its rows
  // anew on each insertion, so a large plan added in slices is shown in one go.
  void Append(const CleanupPlan& plan, const ProtectedFolders& protectedFolders);
  void ShowAppended();
  // Makes the copy at `copy` the one that stays in its group; the one that stayed goes, unless it
  // is protected. False when `copy` is no copy row.
  bool KeepCopy(const QModelIndex& copy);
  // Whether `index` is the row of a copy (not of a group).
  static bool IsCopyRow(const QModelIndex& index);
  // Whether `index` is the row of a copy that does not stay now.
  bool CanKeep(const QModelIndex& index) const;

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
    Names names = Names::NotAsked;
  };
  struct GroupRow {
    std::uint32_t group = 0;      // its place in the index
    std::uint32_t firstCopy = 0;  // into copies_
    std::uint32_t copyCount = 0;
    std::uint32_t going = 0;     // copies ticked
    std::uint32_t tickable = 0;  // copies that may go
  };

  QVariant GroupData(const GroupRow& row, int column, int role) const;
  QVariant CopyData(const GroupRow& row, int copy, int column, int role) const;
  Copy& CopyAt(const GroupRow& row, int copy) {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  const Copy& CopyAt(const GroupRow& row, int copy) const {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  // Ticks or unticks one copy that may go, keeping the counts in step.
  void SetGoing(GroupRow& row, int copyRow, bool going);
  // The bytes removing a going copy frees: none while other names hold its file.
  std::int64_t BytesFreed(const GroupRow& row, int copyRow);
  void GroupChanged(int groupRow);
  void AddRows(const CleanupPlan& plan, const ProtectedFolders& protectedFolders);

  const DuplicateIndex& groups_;
  std::vector<GroupRow> rows_;
  std::size_t shownRows_ = 0;  // rows_[0, shownRows_) are in the view
  std::vector<Copy> copies_;
  CleanupSummary summary_;
};

}  // namespace corvane
