#pragma once

#include <QString>

#include "engine/scan/unread_items.h"

namespace corvane {

// What the window says after a scan that could not read every folder and file.

// The caption of the Scanner group's note: "Not Read: 5"; empty when everything was read.
QString UnreadCaption(const UnreadSummary& unread);

// "Could not read 3 folders and 2 files; their copies may be missing from the groups."
QString UnreadText(const UnreadSummary& unread);

// The text above, then each item kept with its reason, and a last line that counts the others.
QString UnreadDetailsText(const UnreadSummary& unread);

}  // namespace corvane
