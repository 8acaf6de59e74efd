/*
 * Converts a file time to local calendar fields with localtime_r, and returns false when the
 * seconds cannot be converted.
 */
#include "engine/platform/local_time.h"

#include <ctime>

namespace corvane::platform {

bool LocalCalendarTime(FileTime utc, CalendarTime& t) {
  const std::time_t seconds = static_cast<std::time_t>(utc.seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) {
    return false;
  }
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second, reported as 60, is shown as 59.
  t.second = local.tm_sec == 60 ? 59 : local.tm_sec;
  t.millisecond = utc.nanoseconds / 1'000'000;
  return true;
}

}  // namespace corvane::platform
