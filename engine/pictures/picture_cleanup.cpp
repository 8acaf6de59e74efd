/*
 * Keeps one picture in each group of look-alikes and removes the rest. KeptPicture picks the index
 * that stays, and Going lists the other indices outside protected folders. SummarizePictureCleanup
 * counts what Going would remove, and CleanUpPictures uses that count as its progress total before
 * it hands each listed picture to one CopyCleaner. Removed pictures are struck from their groups
 * after each group is done, and groups left with fewer than two pictures are dropped at the end.
 */
#include "engine/pictures/picture_cleanup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/cleanup/copy_cleaner.h"
#include "engine/platform/path.h"

namespace corvane {
namespace {

// Seconds decide first and nanoseconds only break ties, so {5 s, 900 ns} comes before {6 s, 0 ns}.
bool Earlier(const FileTime& a, const FileTime& b) {
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

// Index 0 stays best unless a later picture is strictly better, so a tie goes to the earlier
// picture in group order. Callers must rule out an empty group, because 0 is returned for it
// anyway.
template <typename Better>
std::size_t BestPicture(const SimilarPictureGroup& group, Better better) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < group.pictures.size(); ++i) {
    if (better(group.pictures[i], group.pictures[best])) best = i;
  }
  return best;
}

std::size_t PathLength(const SimilarPicture& picture) { return picture.FullPath().size(); }

// The copy holds the address of `recheck`, so `recheck` must outlive the copy.
platform::ScannedCopy ScannedOf(const SimilarPicture& picture, const PictureRecheck& recheck) {
  return {picture.folder, picture.name, picture.identity, picture.featuresFromStore, &recheck};
}

// Without a cancel flag there is never a cancellation.
bool Cancelled(const CleanupHooks& hooks) {
  return hooks.cancel != nullptr && hooks.cancel->load(std::memory_order_relaxed);
}

// The pictures of the group that go, in group order.
std::vector<std::size_t> Going(const SimilarPictureGroup& group, std::size_t kept,
                               const ProtectedFolders& protectedFolders) {
  // A picture in a protected folder never goes, even when it is not the one kept.
  std::vector<std::size_t> going;
  for (std::size_t i = 0; i < group.pictures.size(); ++i) {
    if (i != kept && !protectedFolders.Hold(group.pictures[i].folder)) going.push_back(i);
  }
  return going;
}

}  // namespace

bool ActsOnLookAlikes(CleanupAction action) {
  return action == CleanupAction::MoveToTrash || action == CleanupAction::Delete;
}

std::optional<std::size_t> KeptPicture(const SimilarPictureGroup& group,
                                       const PictureKeepRule& rule) {
  if (group.pictures.empty()) return std::nullopt;
  if (!rule) return 0;  // the reference leads its group
  switch (rule->kind) {
    case KeepRule::Kind::FirstFound:
      return 0;
    // Equal times fall back to the shorter full path, and then to the earlier picture.
    case KeepRule::Kind::Oldest:
      return BestPicture(group, [](const SimilarPicture& a, const SimilarPicture& b) {
        if (a.identity.modified != b.identity.modified) {
          return Earlier(a.identity.modified, b.identity.modified);
        }
        return PathLength(a) < PathLength(b);
      });
    // There is no path tie-break here, so equal times keep the earlier picture.
    case KeepRule::Kind::Newest:
      return BestPicture(group, [](const SimilarPicture& a, const SimilarPicture& b) {
        return Earlier(b.identity.modified, a.identity.modified);
      });
    case KeepRule::Kind::Shortest:
      return BestPicture(group, [](const SimilarPicture& a, const SimilarPicture& b) {
        return PathLength(a) < PathLength(b);
      });
    // The first picture at or below the scan root of the rule's folder stays. When none qualifies,
    // nothing is kept and callers skip the whole group.
    case KeepRule::Kind::Below: {
      const std::string top = ScanRootOf(rule->folder);
      for (std::size_t i = 0; i < group.pictures.size(); ++i) {
        if (IsAtOrBelow(group.pictures[i].folder, top)) return i;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

CleanupSummary SummarizePictureCleanup(const std::vector<SimilarPictureGroup>& groups,
                                       const PictureKeepRule& rule,
                                       const ProtectedFolders& protectedFolders) {
  CleanupSummary summary;
  for (const SimilarPictureGroup& group : groups) {
    const std::optional<std::size_t> kept = KeptPicture(group, rule);
    if (!kept) continue;
    const std::vector<std::size_t> going = Going(group, *kept, protectedFolders);
    if (going.empty()) {
      // Groups whose other pictures are all protected are counted apart. A group of one picture
      // has nothing to protect and is not counted.
      if (group.pictures.size() > 1) ++summary.protectedGroups;
      continue;
    }
    ++summary.groups;
    summary.copies += going.size();
    // The size of every going picture is counted, whether or not removing it would free space.
    for (const std::size_t i : going) summary.bytes += group.pictures[i].identity.size;
  }
  return summary;
}

CleanupResult CleanUpPictures(std::vector<SimilarPictureGroup>& groups, const PictureKeepRule& rule,
                              CleanupAction action, const PictureRecheck& recheck,
                              const ProtectedFolders& protectedFolders, const CleanupHooks& hooks) {
  CleanupResult result;
  if (!ActsOnLookAlikes(action)) return result;
  // The total is fixed before any action. Pictures later left in place, or skipped after a cancel,
  // stay in it.
  CleanupProgress progress{0, SummarizePictureCleanup(groups, rule, protectedFolders).copies};
  CopyCleaner cleaner(action);
  for (SimilarPictureGroup& group : groups) {
    const std::optional<std::size_t> kept = KeptPicture(group, rule);
    // Once cancelled, the later groups are passed over untouched, but they still reach the final
    // drop of small groups.
    if (!kept || result.cancelled) continue;
    const platform::ScannedCopy keeper = ScannedOf(group.pictures[*kept], recheck);
    // Removals are marked by index and erased only after the loop, because erasing earlier would
    // shift the indices that Going returned.
    std::vector<bool> gone(group.pictures.size(), false);
    for (const std::size_t i : Going(group, *kept, protectedFolders)) {
      if (Cancelled(hooks)) {
        result.cancelled = true;
        break;
      }
      const SimilarPicture& picture = group.pictures[i];
      CopyCleaned cleaned = cleaner.CleanAway(ScannedOf(picture, recheck), keeper);
      if (cleaned.left) {
        cleaned.left->path = picture.FullPath();
        const bool keptChanged = cleaned.left->because == LeftBecause::KeptCopyChanged;
        result.notCleaned.push_back(std::move(*cleaned.left));
        // The remaining pictures of this group are neither acted on nor counted in progress.
        if (keptChanged) break;  // the rest of the group has nothing to be kept for
      } else {
        gone[i] = true;
        ++result.copiesDone;
        // Freed bytes count only when the cleaner reports that space was freed. A removal alone is
        // not enough.
        if (cleaned.freedSpace) result.bytesFreed += picture.identity.size;
      }
      ++progress.done;
      if (hooks.progress) hooks.progress(progress);
    }
    std::size_t at = 0;
    // The counter pairs each picture with its flag by position, so it relies on the predicate
    // being called once per element, front to back.
    std::erase_if(group.pictures, [&](const SimilarPicture&) { return gone[at++]; });
  }
  std::erase_if(groups, [](const SimilarPictureGroup& group) { return group.pictures.size() < 2; });
  return result;
}

}  // namespace corvane
