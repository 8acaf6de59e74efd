#pragma once

#include <QString>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/copy_removal.h"

namespace corvane {

// What the user asked to be done with the chosen copies.
enum class RemovalAction { Delete, MoveToTrash };

// Why nothing was deleted, or moved to the trash, as the user is told.
QString RefusalText(RemovalRefusal refusal, RemovalAction action = RemovalAction::Delete);

// What the user is told about chosen copies that are still on disk: each path, decoded for
// showing, with the reason. Only the first `shown` are listed; a last line counts the others.
QString NotDeletedText(const std::vector<CopyLeft>& copies, int shown = 10);
// The same for copies that could not be moved to the trash.
QString NotTrashedText(const std::vector<CopyLeft>& copies, int shown = 10);

// Why a copy was left, by a removal or a clean-up, as the user is told.
QString LeftReason(const CopyLeft& copy);

// A size a sentence is trusted with to the byte: "999 bytes", "776.5 MB (776,497,230 bytes)".
QString BytesText(std::int64_t bytes);

// A size as a reader takes it in at a glance: "1 byte", "999 bytes", "196.1 kB".
QString SizeText(std::int64_t bytes);

// What a clean-up will do: "N copies in M groups (X) will be moved to the trash", "... will be
// deleted, freeing X", and how many groups are left alone as protected.
QString CleanupSummaryText(const CleanupSummary& summary, CleanupAction action);

// The same for a clean-up of folder sets, whose summary counts folders and sets: "The copies in
// N folders of M sets (X) will be moved to the trash".
QString FolderCleanupSummaryText(const CleanupSummary& summary, CleanupAction action);

// What a finished clean-up did: the copies acted on and their bytes, freed or moved to the trash,
// and whether it was cancelled part way.
QString CleanupDoneText(CleanupAction action, const CleanupResult& result);

// A file system whose copies were left because it cannot share blocks, told once for all of them.
QString CannotShareText(const FileSystemCannotShare& fileSystem);

// The copies a clean-up left, each with its reason; only the first `shown` (all when negative),
// and a last line that counts the others.
QString NotCleanedText(const std::vector<CopyLeft>& copies, int shown = -1);

}  // namespace corvane
