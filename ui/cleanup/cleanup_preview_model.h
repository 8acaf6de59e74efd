#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cleanup/keep_rule.h"
#include "ui/cleanup/ticked_preview_model.h"

namespace corvane {

// A clean-up's plan of file copies: a row for each group of the index the plan names a copy to
// keep in, and under it a row for each of its copies. A copy whose file has other names (hard
// links) frees nothing and its bytes do not count in the summary. It only reads the index, which
// must not change while the model shows it.
class CleanupPreviewModel : public TickedPreviewModel {
  Q_OBJECT
 public:
  static constexpr Column kCopy = kName;

  explicit CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent = nullptr);

  using TickedPreviewModel::AddGroups;
  using TickedPreviewModel::ShowAppended;

  // A group's text in the Action column: "1 of 2 copies go, 196.1 KiB each".
  static QString GroupCountText(std::size_t going, std::size_t copies, std::int64_t size);

 private:
  // Whether the copy's file has other names, asked the first time it goes.
  enum class Names : std::uint8_t { NotAsked, One, Several };

  std::size_t GroupCount() const override { return groups_.Count(); }
  std::size_t CopyCount(std::size_t group) const override;
  std::optional<KeptByRule> RuleKeeps(std::size_t group, const KeepRule& rule) const override;
  bool InProtectedFolder(std::size_t group, std::size_t copy,
                         const ProtectedFolders& protectedFolders) const override;
  // None while other names hold the copy's file.
  std::int64_t BytesFreed(std::size_t group, std::size_t copy) override;
  QString NameTitle() const override;
  QString GroupName(std::size_t group) const override;
  QString GoingCountText(std::size_t group, std::size_t going) const override;
  QString EveryOtherProtectedText() const override;
  QString CopyPath(std::size_t group, std::size_t copy) const override;
  QString ModifiedText(std::size_t group, std::size_t copy) const override;
  QString GoesText(std::size_t group, std::size_t copy, bool sharing) const override;
  Names NamesOf(std::size_t group, std::size_t location) const {
    return names_[firstLocation_[group] + location];
  }

  const DuplicateIndex& groups_;
  // Asked once for the dialog's life: a change of rule does not ask the system again.
  std::vector<std::size_t> firstLocation_;  // each group's first place in names_
  std::vector<Names> names_;
};

}  // namespace corvane
