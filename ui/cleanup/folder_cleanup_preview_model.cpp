/*
 * Supplies the ticked preview's hooks for sets of copied folders: each set is a group and each of
 * its folders a copy, with counts, names, paths, protection and texts read from the referenced
 * FolderCopySet vector. Choice turns the ticked plan back into folder sets for the clean-up, with
 * the kept folder first in each. BytesFreed charges each going folder with its whole set's bytes,
 * so the summary counts a set's size once for each of its folders that goes.
 */
#include "ui/cleanup/folder_cleanup_preview_model.h"

#include "engine/index/datetime.h"
#include "ui/cleanup/removal_report.h"
#include "ui/folders/folder_set_list_model.h"
#include "ui/widgets/created_text.h"
#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

QString Tr(const char* text) { return FolderCleanupPreviewModel::tr(text); }

}  // namespace

FolderCleanupPreviewModel::FolderCleanupPreviewModel(const std::vector<FolderCopySet>& sets,
                                                     QObject* parent)
    : TickedPreviewModel(parent), sets_(sets) {}

FolderCleanupChoice FolderCleanupPreviewModel::Choice() const {
  FolderCleanupChoice choice;
  // Plan lists only groups with at least one folder going, so sets with nothing ticked are not in
  // the choice.
  for (const GroupPlan& planned : Plan().groups) {
    const FolderCopySet& set = sets_[planned.group];
    // The folder that stays first: the clean-up acts on the others only.
    FolderCopySet going{.folders = {set.folders[planned.kept]}, .sameNames = set.sameNames};
    for (const std::size_t folder : planned.going) going.folders.push_back(set.folders[folder]);
    choice.sets.push_back(std::move(going));
    // Index 0 names the kept folder, which was put at the front of the set above.
    choice.keeps.emplace_back(0);
  }
  return choice;
}

std::optional<KeptByRule> FolderCleanupPreviewModel::RuleKeeps(std::size_t set,
                                                               const KeepRule& rule) const {
  return KeepFolderByRule(sets_[set], rule);
}

bool FolderCleanupPreviewModel::InProtectedFolder(std::size_t set, std::size_t folder,
                                                  const ProtectedFolders& protectedFolders) const {
  return protectedFolders.Hold(FolderAt(set, folder).path);
}

// The folder index is unused: every folder of a set frees the set's bytes, so two going folders of
// a 3 MiB set add 6 MiB.
std::int64_t FolderCleanupPreviewModel::BytesFreed(std::size_t set, std::size_t /*folder*/) {
  return sets_[set].Bytes();
}

QString FolderCleanupPreviewModel::SetCountText(std::size_t going, std::size_t folders,
                                                std::int64_t size) {
  return Tr("%1 of %2 folders go, %3 each").arg(going).arg(folders).arg(SizeText(size));
}

QString FolderCleanupPreviewModel::NameTitle() const { return Tr("Folder"); }

QString FolderCleanupPreviewModel::GroupName(std::size_t set) const {
  // The set's first folder names the group row.
  return FolderName(sets_[set].folders.front().path);
}

QString FolderCleanupPreviewModel::GoingCountText(std::size_t set, std::size_t going) const {
  return SetCountText(going, CopyCount(set), sets_[set].Bytes());
}

QString FolderCleanupPreviewModel::EveryOtherProtectedText() const {
  return Tr("left alone (every other folder is protected)");
}

QString FolderCleanupPreviewModel::CopyPath(std::size_t set, std::size_t folder) const {
  return DisplayText(FolderAt(set, folder).path);
}

QVariant FolderCleanupPreviewModel::CopyPathHint(std::size_t set, std::size_t folder) const {
  return CopyPath(set, folder);
}

QString FolderCleanupPreviewModel::ModifiedText(std::size_t set, std::size_t folder) const {
  const FileTime modified = FolderAt(set, folder).modified;
  // A default FileTime means no time is known, so the cell shows nothing rather than a date made
  // from it.
  if (modified == FileTime{}) return {};
  return CreatedText(FileTimeToDateTime(modified));
}

// A clean-up never takes away what the scan did not look at: such a folder keeps it, and stays.
// Sharing blocks leaves every folder where it is.
QString FolderCleanupPreviewModel::GoesText(std::size_t set, std::size_t folder,
                                            bool sharing) const {
  if (sharing) return Tr("stays; its copies share");
  return FolderAt(set, folder).holdsLeftOut
             ? Tr("its copies go; it stays with the files not scanned")
             : Tr("goes");
}

}  // namespace corvane
