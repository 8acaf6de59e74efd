/*
 * Writes a stored creation time in the locale's short date format. Unless the time is exactly
 * midnight, it adds the locale's long time format with the zone letters taken out.
 */
#include "ui/widgets/created_text.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace corvane {
namespace {

QString LongTimePatternWithoutZone(const QLocale& locale) {
  QString pattern = locale.timeFormat(QLocale::LongFormat);
  // Each run of 't' pattern letters, with the blanks around it, becomes one space. trimmed() then
  // drops that space when the zone came first or last.
  static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
  pattern.replace(zone, QStringLiteral(" "));
  return pattern.trimmed();
}

}  // namespace

QString CreatedText(TDateTime value, const QLocale& locale) {
  const CalendarTime time = DecodeDateTime(value);
  const QDate date(time.year, time.month, time.day);
  QString text = locale.toString(date, QLocale::ShortFormat);
  if (time.hour != 0 || time.minute != 0 || time.second != 0) {
    const QTime clock(time.hour, time.minute, time.second);
    text += QLatin1Char(' ') + locale.toString(clock, LongTimePatternWithoutZone(locale));
  }
  return text;
}

}  // namespace corvane
