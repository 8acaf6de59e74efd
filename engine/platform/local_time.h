#pragma once

#include "engine/index/datetime.h"
#include "engine/platform/file_identity.h"

namespace corvane::platform {

// A UTC file time as the local date and time `t`, to the millisecond; false when the system cannot
// convert it.
bool LocalCalendarTime(FileTime utc, CalendarTime& t);

}  // namespace corvane::platform
