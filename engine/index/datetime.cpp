/*
 * Converts between calendar times and TDateTime doubles. Whole days are counted from 30 December
 * 1899 with std::chrono civil-date arithmetic, and the time of day is the day's fraction in
 * milliseconds. File times go through the platform's local-time conversion first.
 */
#include "engine/index/datetime.h"

#include <chrono>
#include <cmath>

#include "engine/platform/local_time.h"

namespace corvane {
namespace {

constexpr std::chrono::sys_days kEpoch = std::chrono::year{1899} / 12 / 30;
constexpr double kMillisecondsPerDay = 86'400'000.0;

}  // namespace

TDateTime EncodeDateTime(const CalendarTime& t) {
  using namespace std::chrono;
  const sys_days date =
      year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  const double days = static_cast<double>((date - kEpoch).count());
  const double fraction = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
  const double time = fraction / kMillisecondsPerDay;
  // Before the epoch the fraction is subtracted: 29 December 1899 at 06:00 is days -1 and time
  // 0.25, giving -1.25.
  return days >= 0 ? days + time : days - time;
}

CalendarTime DecodeDateTime(TDateTime value) {
  using namespace std::chrono;
  // trunc rounds toward zero, so -1.25 splits into whole -1 and fraction 0.25, which undoes the
  // encoding's sign rule.
  const double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  const sys_days date = kEpoch + days{static_cast<long>(whole)};
  const year_month_day ymd{date};
  auto ms = static_cast<long long>(std::llround(fraction * kMillisecondsPerDay));
  CalendarTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

TDateTime FileTimeToDateTime(FileTime utc) {
  CalendarTime local;
  // A time the platform cannot convert gives 0.0, which decodes as the epoch itself.
  return platform::LocalCalendarTime(utc, local) ? EncodeDateTime(local) : 0.0;
}

}  // namespace corvane
