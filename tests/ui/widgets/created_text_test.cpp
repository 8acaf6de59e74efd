// The "Created" cell of a group made in a year far from today.

#include <QtTest>

#include <cstdlib>
#include <ctime>

#include "engine/index/duplicate_group.h"
#include "engine/index/string_arena.h"
#include "ui/widgets/created_text.h"

using namespace corvane;
using namespace Qt::Literals::StringLiterals;

class CreatedTextTest : public QObject {
  Q_OBJECT

 private slots:
  // Fixing the zone to UTC before any row runs means every expected text below is the UTC
  // wall-clock time of its seconds, whatever zone the test machine uses.
  void initTestCase() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  // Seconds count from the Unix epoch. A row at exactly midnight expects the date alone; any other
  // time adds hh:mm:ss. For example, 16'725'225'600 is the start of 1 January 2500, and adding
  // 86'399 gives 23:59:59 on that day.
  void ShowsTheRealDateOfAnyYear_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("1601") << qint64{-11'644'473'600} << u"01/01/1601"_s;
    QTest::newRow("1970") << qint64{0} << u"01/01/1970"_s;
    QTest::newRow("2261") << qint64{9'196'156'800 + 3'600} << u"01/06/2261 01:00:00"_s;
    QTest::newRow("2263") << qint64{9'259'228'800 + 45'296} << u"01/06/2263 12:34:56"_s;
    QTest::newRow("2500") << qint64{16'725'225'600 + 86'399} << u"01/01/2500 23:59:59"_s;
  }
  void ShowsTheRealDateOfAnyYear() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    StringArena strings;
    const FileTime created{seconds, 0};
    const Location first{strings.Store("/a"), {}, 1, 2, {}, {}};
    const DuplicateGroup group(strings.Store("x.txt"), 1, created, first);
    // The United Kingdom English locale puts the day before the month, so 01/06/2261 reads as 1
    // June.
    QCOMPARE(CreatedText(group.Created(), QLocale(QLocale::English, QLocale::UnitedKingdom)), text);
  }
};

QTEST_GUILESS_MAIN(CreatedTextTest)
#include "created_text_test.moc"
