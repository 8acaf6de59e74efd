#pragma once

#include <QAbstractItemModel>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/cleanup_choices.h"
#include "engine/cleanup/cleanup_plan.h"
#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/protected_folders.h"

namespace corvane {

// A clean-up's plan as a tree to look at and change before anything happens: a row for each group
// of copies the plan names one to keep in, and under it a row for each of its copies, the one that
// stays marked. A copy that goes has a check box; unticking it, or its whole group, leaves it
// alone; a copy in a protected folder is shown protected, and a group whose every other copy is
// protected is shown left alone. What the user changes is kept apart from the plan and applied to
// every plan shown after, whatever its rule or protected folders. What a group and a copy are (a
// group of file copies, a set of folder copies), what they hold and how they read is the
// subclass's; a group is known by its place among the subclass's groups, a copy by its place in
// its group.
class TickedPreviewModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { kName, kModified, kState, kColumnCount };

  // Shows nothing; the user's choices stay for the next plan.
  void Clear();
  // Makes the copy at `copy` the one that stays in its group; the one that stayed goes, unless it
  // is protected or unticked. False when `copy` is no copy row.
  bool KeepCopy(const QModelIndex& copy);
  // Whether `index` is the row of a copy (not of a group).
  static bool IsCopyRow(const QModelIndex& index);
  // Whether `index` is the row of a copy that does not stay now.
  bool CanKeep(const QModelIndex& index) const;
  // Whether the user changed anything: an untick, a tick, a copy kept in place of the rule's.
  bool UserChanged() const { return userChanged_; }
  // The copies that go stay and share their blocks with the kept copy instead: their Action
  // column says so.
  void SetSharing(bool sharing);
  // The groups whose kept copy was settled by a tie of the rule's measure come first; else every
  // group in its order. Takes the rows anew: the view's expanded rows are the caller's to restore.
  void SetTiesFirst(bool tiesFirst);
  // The group shown at `row` (top-level), as the subclass knows it.
  std::size_t GroupAt(int row) const { return rows_[static_cast<std::size_t>(row)].group; }

  // The ticked copies, as the clean-up takes them.
  CleanupPlan Plan() const;
  CleanupSummary Summary() const { return summary_; }
  // The summary less the ticked copies that `leftOut(group, kept, copy)` names.
  CleanupSummary SummaryLeavingOut(
      const std::function<bool(std::size_t group, std::size_t kept, std::size_t copy)>& leftOut);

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

 protected:
  explicit TickedPreviewModel(QObject* parent);

  // Shows every group planned afresh by the rule and the protected folders, with the user's
  // choices.
  void Fill(const KeepRule& rule, const ProtectedFolders& protectedFolders);
  // Plans the groups [first, end) and adds them below those there, which must come before them.
  // In each group the copy the user chose stays, or else the one the rule names; a group with
  // neither is left out. Every other copy goes unless it is in a protected folder or the user
  // unticked it or its group. The groups count in the summary at once but show only with
  // ShowAppended: the view lays out all its rows anew on each insertion, so a large plan added in
  // slices is shown in one go.
  void AddGroups(std::size_t first, std::size_t end, const KeepRule& rule,
                 const ProtectedFolders& protectedFolders);
  void ShowAppended();

 private:
  enum class Mark : std::uint8_t { Stays, Goes, LeftAlone, Protected };
  struct Copy {
    Mark mark = Mark::Goes;
    bool inProtectedFolder = false;
  };
  struct GroupRow {
    std::uint32_t group = 0;      // its place among the subclass's groups
    std::uint32_t firstCopy = 0;  // into copies_
    std::uint32_t copyCount = 0;
    std::uint32_t kept = 0;      // the copy that stays
    std::uint32_t going = 0;     // copies ticked
    std::uint32_t tickable = 0;  // copies that may go: none when every other copy is protected
    bool tie = false;  // the rule's measure tied, and the user did not choose the kept copy
  };

  // What the subclass says of its groups and copies.
  virtual std::size_t GroupCount() const = 0;
  virtual std::size_t CopyCount(std::size_t group) const = 0;
  virtual std::optional<KeptByRule> RuleKeeps(std::size_t group, const KeepRule& rule) const = 0;
  virtual bool InProtectedFolder(std::size_t group, std::size_t copy,
                                 const ProtectedFolders& protectedFolders) const = 0;
  // The bytes removing the copy frees; asked only of copies that go.
  virtual std::int64_t BytesFreed(std::size_t group, std::size_t copy) = 0;
  // The texts of its rows and its first column.
  virtual QString NameTitle() const = 0;
  virtual QString GroupName(std::size_t group) const = 0;
  virtual QString GoingCountText(std::size_t group, std::size_t going) const = 0;
  virtual QString EveryOtherProtectedText() const = 0;
  virtual QString CopyPath(std::size_t group, std::size_t copy) const = 0;
  virtual QVariant CopyPathHint(std::size_t /*group*/, std::size_t /*copy*/) const { return {}; }
  virtual QString ModifiedText(std::size_t group, std::size_t copy) const = 0;
  // Of a copy that goes, or with `sharing`, of one that stays and shares its blocks.
  virtual QString GoesText(std::size_t group, std::size_t copy, bool sharing) const = 0;

  static bool MayGo(Mark mark) { return mark == Mark::Goes || mark == Mark::LeftAlone; }
  void ForgetRows();
  void AddGroup(std::size_t group, const KeepRule& rule, const ProtectedFolders& protectedFolders);
  std::optional<KeptByRule> KeptCopy(std::size_t group, std::size_t count,
                                     const GroupChoices* choices, const KeepRule& rule) const;
  // rows_ in the order shown: ties first when asked, else by group.
  void OrderRows();
  QVariant GroupData(const GroupRow& row, int column, int role) const;
  QVariant CopyData(const GroupRow& row, int copy, int column, int role) const;
  QString StateText(const GroupRow& row, int copy) const;
  bool SetCopyTicked(const QModelIndex& copy, bool going);
  bool SetGroupTicked(int groupRow, bool going);
  Copy& CopyAt(const GroupRow& row, int copy) {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  const Copy& CopyAt(const GroupRow& row, int copy) const {
    return copies_[row.firstCopy + static_cast<std::size_t>(copy)];
  }
  static int GroupRowOf(const QModelIndex& copy) { return static_cast<int>(copy.internalId() - 1); }
  GroupRow& RowOf(const QModelIndex& copy) {
    return rows_[static_cast<std::size_t>(GroupRowOf(copy))];
  }
  const GroupRow& RowOf(const QModelIndex& copy) const {
    return rows_[static_cast<std::size_t>(GroupRowOf(copy))];
  }
  // Ticks or unticks one copy that may go, keeping the counts in step.
  void SetGoing(GroupRow& row, int copy, bool going);
  // Counts a group left alone for its protected copies in the summary, or takes it out.
  void CountProtected(const GroupRow& row, int sign);
  bool Spared(const GroupRow& row, std::size_t copy) const;
  void GroupChanged(int groupRow);

  CleanupChoices choices_;
  std::vector<GroupRow> rows_;
  std::size_t shownRows_ = 0;  // rows_[0, shownRows_) are in the view
  std::vector<Copy> copies_;
  CleanupSummary summary_;
  bool userChanged_ = false;
  bool sharing_ = false;
  bool tiesFirst_ = false;
};

}  // namespace corvane
