#pragma once

#include <QString>
#include <vector>

#include "engine/copy_removal.h"

namespace corvane {

// Why nothing was deleted, as the user is told.
QString RefusalText(RemovalRefusal refusal);

// What the user is told about chosen copies that are still on disk: each path, decoded for
// showing, with the reason. Only the first `shown` are listed; a last line counts the others.
QString NotDeletedText(const std::vector<CopyNotDeleted>& copies, int shown = 10);

}  // namespace corvane
