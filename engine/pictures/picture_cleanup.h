#pragma once

// Cleaning up groups of pictures that look alike: one picture stays in each group, by a rule
// (the reference by default), and the others go to the trash or are deleted, with the checks of
// a copy's removal. A look-alike is never a copy: hard links and shared blocks would change a
// picture's content, and are refused.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/protected_folders.h"
#include "engine/pictures/picture_recheck.h"
#include "engine/pictures/similar_pictures.h"

namespace corvane {

// Which picture stays: the reference (the most pixels, then the larger file) when no rule is
// given, else the rule's, as for copies.
using PictureKeepRule = std::optional<KeepRule>;

// Only the trash and deletion act on look-alikes.
bool ActsOnLookAlikes(CleanupAction action);

// The picture that stays; nothing when the rule names none.
std::optional<std::size_t> KeptPicture(const SimilarPictureGroup& group,
                                       const PictureKeepRule& rule);

CleanupSummary SummarizePictureCleanup(const std::vector<SimilarPictureGroup>& groups,
                                       const PictureKeepRule& rule,
                                       const ProtectedFolders& protectedFolders = {});

// Acts on every picture but the one that stays in each group, except those in protected folders.
// Each picture goes only while it is the file the scan met and the one that stays is still there
// unchanged; one whose features came from the store is decoded again (`recheck`) and must still
// look like its reference. Pictures acted on leave their groups; groups left with fewer than two
// are dropped. An action other than trash or deletion acts on nothing.
CleanupResult CleanUpPictures(std::vector<SimilarPictureGroup>& groups, const PictureKeepRule& rule,
                              CleanupAction action, const PictureRecheck& recheck,
                              const ProtectedFolders& protectedFolders = {},
                              const CleanupHooks& hooks = {});

}  // namespace corvane
