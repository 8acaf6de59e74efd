#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/folders/folder_cleanup.h"
#include "engine/folders/folder_copies.h"
#include "ui/cleanup/ticked_preview_model.h"

namespace corvane {

// The sets of folders a clean-up acts on and the folder that stays in each, as CleanUpFolders
// takes them: folders left alone are not in them.
struct FolderCleanupChoice {
  std::vector<FolderCopySet> sets;
  FolderKeeps keeps;
};

// A clean-up of folder sets: a row for each set the rule names a folder to keep in, and under it a
// row for each of its folders. The summary counts folders in `copies` and sets in `groups`, each
// folder that goes with its set's bytes. The sets must outlive the model.
class FolderCleanupPreviewModel : public TickedPreviewModel {
  Q_OBJECT
 public:
  static constexpr Column kFolder = kName;

  explicit FolderCleanupPreviewModel(const std::vector<FolderCopySet>& sets,
                                     QObject* parent = nullptr);

  using TickedPreviewModel::Fill;

  // A set's text in the Action column: "1 of 2 folders go, 3.2 MiB each".
  static QString SetCountText(std::size_t going, std::size_t folders, std::int64_t size);

  // The ticked folders and those that stay, as the clean-up takes them.
  FolderCleanupChoice Choice() const;

 private:
  std::size_t GroupCount() const override { return sets_.size(); }
  std::size_t CopyCount(std::size_t set) const override { return sets_[set].folders.size(); }
  std::optional<KeptByRule> RuleKeeps(std::size_t set, const KeepRule& rule) const override;
  bool InProtectedFolder(std::size_t set, std::size_t folder,
                         const ProtectedFolders& protectedFolders) const override;
  std::int64_t BytesFreed(std::size_t set, std::size_t folder) override;
  QString NameTitle() const override;
  QString GroupName(std::size_t set) const override;
  QString GoingCountText(std::size_t set, std::size_t going) const override;
  QString EveryOtherProtectedText() const override;
  QString CopyPath(std::size_t set, std::size_t folder) const override;
  QVariant CopyPathHint(std::size_t set, std::size_t folder) const override;
  QString ModifiedText(std::size_t set, std::size_t folder) const override;
  QString GoesText(std::size_t set, std::size_t folder, bool sharing) const override;
  const CopyFolder& FolderAt(std::size_t set, std::size_t folder) const {
    return sets_[set].folders[folder];
  }

  const std::vector<FolderCopySet>& sets_;
};

}  // namespace corvane
