#pragma once

#include <QString>
#include <vector>

#include "engine/copy_removal.h"

namespace corvane {

// What the user is told about chosen copies that are still on disk: each path, decoded for
// showing, with the reason. Only the first `shown` are listed; a last line counts the others.
QString NotDeletedText(const std::vector<CopyNotDeleted>& copies, int shown = 10);

}  // namespace corvane
