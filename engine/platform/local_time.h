#pragma once

#include "engine/platform/file_identity.h"

namespace corvane {

// A date and time of the calendar, to the millisecond.
struct CalendarTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

}  // namespace corvane

namespace corvane::platform {

// A UTC file time as the local date and time `t`, to the millisecond; false when the system cannot
// convert it.
bool LocalCalendarTime(FileTime utc, CalendarTime& t);

}  // namespace corvane::platform
