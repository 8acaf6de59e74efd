/*
 * Gives TickedPreviewModel the file-specific answers it asks for: group and copy counts, the copy
 * the rule keeps, whether a copy lies in a protected folder, the texts of each row, and the bytes
 * a going copy frees. All of them are read from the DuplicateIndex. The model's own state is a
 * flat cache holding one entry per location across all groups, which records whether that copy's
 * file has other names. firstLocation_ gives where each group's entries start in that cache.
 */
#include "ui/cleanup/cleanup_preview_model.h"

#include "engine/cleanup/copy_names.h"
#include "engine/index/datetime.h"
#include "ui/cleanup/removal_report.h"
#include "ui/widgets/created_text.h"
#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

QString Tr(const char* text) { return CleanupPreviewModel::tr(text); }

}  // namespace

// Builds running totals: groups of 3 and 2 locations give firstLocation_ {0, 3} and five names_
// entries, all NotAsked.
CleanupPreviewModel::CleanupPreviewModel(const DuplicateIndex& groups, QObject* parent)
    : TickedPreviewModel(parent), groups_(groups) {
  firstLocation_.reserve(groups_.Count());
  std::size_t locations = 0;
  for (std::size_t g = 0; g < groups_.Count(); ++g) {
    firstLocation_.push_back(locations);
    locations += groups_[g].LocationCount();
  }
  names_.assign(locations, Names::NotAsked);
}

std::size_t CleanupPreviewModel::CopyCount(std::size_t group) const {
  return groups_[group].LocationCount();
}

std::optional<KeptByRule> CleanupPreviewModel::RuleKeeps(std::size_t group,
                                                         const KeepRule& rule) const {
  return KeepByRule(groups_[group], rule);
}

bool CleanupPreviewModel::InProtectedFolder(std::size_t group, std::size_t copy,
                                            const ProtectedFolders& protectedFolders) const {
  return protectedFolders.Hold(groups_[group].Folder(copy));
}

// The first call for a copy asks the index whether other names hold its file and caches the
// answer; later calls, even after a change of rule, reuse it. A copy held by other names frees 0
// bytes, any other frees the group's size.
std::int64_t CleanupPreviewModel::BytesFreed(std::size_t group, std::size_t copy) {
  Names& names = names_[firstLocation_[group] + copy];
  if (names == Names::NotAsked) {
    names = HeldByOtherNames(groups_[group], copy) ? Names::Several : Names::One;
  }
  return names == Names::One ? groups_[group].Size() : 0;
}

QString CleanupPreviewModel::GroupCountText(std::size_t going, std::size_t copies,
                                            std::int64_t size) {
  return Tr("%1 of %2 copies go, %3 each").arg(going).arg(copies).arg(SizeText(size));
}

QString CleanupPreviewModel::NameTitle() const { return Tr("Copy"); }

QString CleanupPreviewModel::GroupName(std::size_t group) const {
  return DisplayText(groups_[group].FileName());
}

QString CleanupPreviewModel::GoingCountText(std::size_t group, std::size_t going) const {
  return GroupCountText(going, CopyCount(group), groups_[group].Size());
}

QString CleanupPreviewModel::EveryOtherProtectedText() const {
  return Tr("left alone (every other copy is protected)");
}

QString CleanupPreviewModel::CopyPath(std::size_t group, std::size_t copy) const {
  return DisplayText(groups_[group].FullPath(copy));
}

QString CleanupPreviewModel::ModifiedText(std::size_t group, std::size_t copy) const {
  return CreatedText(FileTimeToDateTime(groups_[group].Identity(copy).modified));
}

// Reads only the cache that BytesFreed fills; it never asks the system itself, so a copy still
// NotAsked gets the plain text.
QString CleanupPreviewModel::GoesText(std::size_t group, std::size_t copy, bool sharing) const {
  if (NamesOf(group, copy) == Names::Several) {
    return sharing ? Tr("shares (frees nothing: other names hold it)")
                   : Tr("goes (frees nothing: other names hold it)");
  }
  return sharing ? Tr("shares") : Tr("goes");
}

}  // namespace corvane
