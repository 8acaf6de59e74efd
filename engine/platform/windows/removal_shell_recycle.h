#pragma once

// Sending one file to the Recycle Bin through the older shell call, where the file operation is
// missing (as under Wine). That call deletes a file for good, without asking, when the bin cannot
// take it; a second name for the file, made first, puts the file back then.

#include "engine/platform/trash.h"
#include "engine/platform/windows/removal_checked_copy.h"

namespace corvane::platform::removal {

// `copy` was checked and is held open; it is recycled where it stands now, and closed here.
TrashResult RecycleWithShellCall(CheckedCopy& copy);

}  // namespace corvane::platform::removal
