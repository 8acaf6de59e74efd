#pragma once

#include <QString>
#include <vector>

#include "engine/copy_removal.h"

namespace corvane {

// What the user asked to be done with the chosen copies.
enum class RemovalAction { Delete, MoveToTrash };

// Why nothing was deleted, or moved to the trash, as the user is told.
QString RefusalText(RemovalRefusal refusal, RemovalAction action = RemovalAction::Delete);

// What the user is told about chosen copies that are still on disk: each path, decoded for
// showing, with the reason. Only the first `shown` are listed; a last line counts the others.
QString NotDeletedText(const std::vector<CopyNotDeleted>& copies, int shown = 10);
// The same for copies that could not be moved to the trash.
QString NotTrashedText(const std::vector<CopyNotDeleted>& copies, int shown = 10);

}  // namespace corvane
