#pragma once

#include "engine/platform/file_identity.h"
#include "engine/platform/local_time.h"

namespace corvane {

// Days since 30 December 1899 in the whole part, the time of day in the fraction.
using TDateTime = double;

// Encodes a calendar date and time; for days before 30 December 1899 the time is subtracted,
// the way the classic date type keeps its fraction.
TDateTime EncodeDateTime(const CalendarTime& time);
CalendarTime DecodeDateTime(TDateTime value);

// A UTC file time as local time, with the system's current time-zone rules.
TDateTime FileTimeToDateTime(FileTime utc);

}  // namespace corvane
