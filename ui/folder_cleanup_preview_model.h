#pragma once

#include <QAbstractItemModel>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cleanup.h"
#include "engine/cleanup_choices.h"
#include "engine/folder_cleanup.h"
#include "engine/folder_copies.h"
#include "engine/keep_rule.h"
#include "engine/protected_folders.h"

namespace corvane {

// The sets of folders a clean-up acts on and the folder that stays in each, as CleanUpFolders
// takes them: folders left alone are not in them.
struct FolderCleanupChoice {
  std::vector<FolderCopySet> sets;
  FolderKeeps keeps;
};

// A clean-up of folder sets as a tree to look at and change before anything happens: a row for
// each set the rule names a folder to keep in, and under it a row for each of its folders, the one
// that stays marked. A folder that goes has a check box; unticking it, or its whole set, leaves
// it alone; a folder in a protected folder is shown protected. What the user changes is kept apart
// from the rule and applied to every plan shown after. The summary counts folders in `copies` and
// sets in `groups`, each folder that goes with its set's bytes. The sets must outlive the model.
class FolderCleanupPreviewModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { kFolder, kModified, kState, kColumnCount };

  explicit FolderCleanupPreviewModel(const std::vector<FolderCopySet>& sets,
                                     QObject* parent = nullptr);

  // Shows every set planned afresh by the rule and the protected folders, with the user's choices.
  void Fill(const KeepRule& rule, const ProtectedFolders& protectedFolders);
  // Shows nothing; the user's choices stay for the next plan.
  void Clear();
  // Makes the folder at `folder` the one that stays in its set. False when it is no folder row.
  bool KeepFolder(const QModelIndex& folder);
  static bool IsFolderRow(const QModelIndex& index);
  // Whether `index` is the row of a folder that does not stay now.
  bool CanKeep(const QModelIndex& index) const;

  // A set's text in the Action column: "1 of 2 folders go, 3.2 MiB each".
  static QString SetCountText(std::size_t going, std::size_t folders, std::int64_t size);

  // The ticked folders and those that stay, as the clean-up takes them.
  FolderCleanupChoice Choice() const;
  CleanupSummary Summary() const { return summary_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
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
  struct Folder {
    Mark mark = Mark::Goes;
    bool inProtectedFolder = false;
  };
  struct SetRow {
    std::uint32_t set = 0;          // its place in the sets
    std::uint32_t firstFolder = 0;  // into folders_
    std::uint32_t folderCount = 0;
    std::uint32_t kept = 0;
    std::uint32_t going = 0;
    std::uint32_t tickable = 0;  // folders that may go: none when every other one is protected
  };

  const FolderCopySet& SetOf(const SetRow& row) const { return sets_[row.set]; }
  Folder& FolderAt(const SetRow& row, int folder) {
    return folders_[row.firstFolder + static_cast<std::size_t>(folder)];
  }
  const Folder& FolderAt(const SetRow& row, int folder) const {
    return folders_[row.firstFolder + static_cast<std::size_t>(folder)];
  }
  SetRow& RowOf(const QModelIndex& folder) {
    return rows_[static_cast<std::size_t>(folder.internalId() - 1)];
  }
  const SetRow& RowOf(const QModelIndex& folder) const {
    return rows_[static_cast<std::size_t>(folder.internalId() - 1)];
  }
  void AddSet(std::size_t set, const KeepRule& rule, const ProtectedFolders& protectedFolders);
  void SetGoing(SetRow& row, int folder, bool going);
  void CountProtected(const SetRow& row, int sign);
  void SetChanged(int setRow);
  QVariant SetData(const SetRow& row, int column, int role) const;
  QVariant FolderData(const SetRow& row, int folder, int column, int role) const;
  QString StateText(const SetRow& row, int folder) const;

  const std::vector<FolderCopySet>& sets_;
  CleanupChoices choices_;  // by set and folder
  std::vector<SetRow> rows_;
  std::vector<Folder> folders_;
  CleanupSummary summary_;
};

}  // namespace corvane
