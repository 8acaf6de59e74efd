#pragma once

// The clean-up that corvane-scan runs after its scan: --keep RULE with --trash, --delete, --link or
// --dedupe, asked once on the terminal unless --yes.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/folders/folder_copies.h"
#include "engine/pictures/picture_recheck.h"
#include "engine/pictures/similar_pictures.h"

namespace corvane::cli {

struct CleanupRequest {
  std::optional<KeepRule> rule;
  // --keep largest-picture: in each group of pictures, the reference stays (`rule` is then
  // FirstFound, the reference leading its group).
  bool largestPicture = false;
  std::optional<CleanupAction> action;
  bool yes = false;
  std::vector<std::string> protect;  // --protect FOLDER, as written
  bool plainBytes = false;           // --bytes: sizes as plain counts, for scripts
};

// first, oldest, newest, shortest or under:FOLDER; nothing when it is none of them.
std::optional<KeepRule> ParseKeepRule(std::string_view text);

// Nothing when the request is whole, else what is wrong with it.
std::optional<std::string> RequestProblem(const CleanupRequest& request);

// Nothing when every --protect folder is there and can be listed, else what is wrong.
std::optional<std::string> CheckProtectedFolders(const CleanupRequest& request);

enum class CleanupExit { Done, NotAllDone, Refused, Cancelled };

// Asks (unless --yes), cleans up and prints the summary to standard error.
CleanupExit RunCleanup(DuplicateIndex& groups, const CleanupRequest& request,
                       const std::atomic<bool>& cancel);

// The same folder by folder: in each set the folder the rule names stays, the copies in the
// others go, then the folders left empty.
CleanupExit RunFolderCleanup(DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                             const CleanupRequest& request, const std::atomic<bool>& cancel);

// The same for groups of pictures that look alike, with --trash or --delete only: each picture
// whose features came from the store is decoded again by `recheck` before it goes.
CleanupExit RunPictureCleanup(std::vector<SimilarPictureGroup>& groups,
                              const PictureRecheck& recheck, const CleanupRequest& request,
                              const std::atomic<bool>& cancel);

}  // namespace corvane::cli
