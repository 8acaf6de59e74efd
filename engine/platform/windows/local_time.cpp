#include "engine/platform/local_time.h"

#include <windows.h>

#include <cstdint>

namespace corvane::platform {

// The system's own two steps: to local file time with the current time-zone bias, then to the
// calendar.
bool LocalCalendarTime(FileTime utc, CalendarTime& t) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const std::int64_t steps =
      (utc.seconds + kSecondsFrom1601To1970) * 10'000'000 + utc.nanoseconds / 100;
  if (steps < 0) return false;
  FILETIME universal{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
  FILETIME local{};
  SYSTEMTIME calendar{};
  if (!::FileTimeToLocalFileTime(&universal, &local) ||
      !::FileTimeToSystemTime(&local, &calendar)) {
    return false;
  }
  t.year = calendar.wYear;
  t.month = calendar.wMonth;
  t.day = calendar.wDay;
  t.hour = calendar.wHour;
  t.minute = calendar.wMinute;
  t.second = calendar.wSecond;
  t.millisecond = calendar.wMilliseconds;
  return true;
}

}  // namespace corvane::platform
