#pragma once

#include "engine/scan/unread_items.h"

namespace corvane::cli {

// On standard error, after the groups: the items kept, each with its reason, how many more there
// were, and one line such as "Could not read 3 folders and 2 files; their copies may be missing
// from the groups." Nothing when everything was read.
void PrintUnread(const UnreadSummary& unread);

}  // namespace corvane::cli
