// The window's decisions that need no widgets: placement, column fitting, control states and
// the version strings.

#include <QtTest>
#include <array>

#include "resources/version_info.h"
#include "ui/widgets/column_fit.h"
#include "ui/window/control_states.h"
#include "ui/window/window_placement.h"

using namespace corvane;

// Qt Test case built with QTEST_APPLESS_MAIN, so no QApplication exists and only the window's
// widget-free free functions are exercised.
class WindowRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each axis is decided on its own. If the window fits, it is centred from the area's left or top
  // edge, and a half pixel is dropped. If it does not fit, that coordinate becomes 0, not the
  // area's edge. QRect(QPoint, QPoint) takes inclusive corners, so 0..1279 is 1280 wide:
  // (1280-770)/2 = 255. With the taskbar on the left, 60..1279 is 1220 wide: 60 + 225 = 285. In
  // "axes apart", x is 10 + (1000-770)/2 = 125, and y is 0 because 500 < 570.
  void PlacesWindowInWorkArea_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    const QSize designed(770, 570);
    QTest::newRow("centred") << QRect(QPoint(0, 0), QPoint(1279, 993)) << designed
                             << QPoint(255, 212);
    QTest::newRow("half pixel dropped") << QRect(0, 0, 1023, 768) << designed << QPoint(126, 99);
    QTest::newRow("taskbar on the left")
        << QRect(QPoint(60, 0), QPoint(1279, 1023)) << designed << QPoint(285, 227);
    QTest::newRow("too small at origin") << QRect(0, 0, 640, 450) << designed << QPoint(0, 0);
    QTest::newRow("too small, offset area") << QRect(100, 50, 640, 450) << designed << QPoint(0, 0);
    QTest::newRow("exactly as wide") << QRect(30, 0, 770, 1000) << designed << QPoint(30, 215);
    QTest::newRow("axes apart") << QRect(10, 20, 1000, 500) << designed << QPoint(125, 0);
  }
  // One call per data row above, compared with the expected top-left corner.
  void PlacesWindowInWorkArea() {
    QFETCH(QRect, workArea);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(PlaceInWorkArea(workArea, window), expected);
  }

  // The first column gets the total less every other column and less the last argument:
  // 567-70-50-17 = 430, 567-130-17 = 420, and with no other columns 300-17 = 283.
  void FirstColumnTakesTheRest() {
    const std::array groupColumns{70, 50};
    const std::array locationColumns{130};
    QCOMPARE(FirstColumnWidth(567, groupColumns, 17), 430);
    QCOMPARE(FirstColumnWidth(567, locationColumns, 17), 420);
    QCOMPARE(FirstColumnWidth(300, std::span<const int>(), 17), 283);
  }

  // The rows show these rules. While idle, Select all, Exit, the drive list and the option boxes
  // are on. Start needs a selected drive, Delete needs selected locations, and Show Content needs
  // a selected group. While scanning, only Stop is on, whatever is selected.
  void ControlStates_data() {
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<int>("drives");
    QTest::addColumn<int>("locations");
    QTest::addColumn<bool>("groupSelected");
    // Select all, Start, Stop, Exit, drive list, Delete, Show Content, option boxes.
    QTest::addColumn<QList<bool>>("enabled");
    using L = QList<bool>;
    QTest::newRow("idle, nothing selected")
        << false << 0 << 0 << false << L{true, false, false, true, true, false, false, true};
    QTest::newRow("idle, a drive")
        << false << 1 << 0 << false << L{true, true, false, true, true, false, false, true};
    QTest::newRow("idle, a group")
        << false << 0 << 0 << true << L{true, false, false, true, true, false, true, true};
    QTest::newRow("idle, locations")
        << false << 2 << 3 << true << L{true, true, false, true, true, true, true, true};
    QTest::newRow("scanning, nothing")
        << true << 0 << 0 << false << L{false, false, true, false, false, false, false, false};
    QTest::newRow("scanning, everything selected")
        << true << 3 << 2 << true << L{false, false, true, false, false, false, false, false};
  }
  void ControlStates() {
    QFETCH(bool, scanning);
    QFETCH(int, drives);
    QFETCH(int, locations);
    QFETCH(bool, groupSelected);
    QFETCH(QList<bool>, enabled);
    // Positional aggregate initialisation fills the first four fields; the rest keep their
    // defaults.
    const corvane::ControlStates states =
        DecideControlStates({scanning, drives, locations, groupSelected});
    // Built in the same order as the columns of the `enabled` list.
    const QList<bool> actual{
        states.selectAllDrives, states.startScanning,  states.stopScanning, states.exit,
        states.driveList,       states.deleteSelected, states.showContent,  states.optionBoxes};
    QCOMPARE(actual, enabled);
  }

  // "Clean Up..." and "Save List..." want groups and no run; while a clean-up works, it holds
  // the window as a run does but gives no "Stop Scanning".
  void CleanUpAndSaveListStates() {
    // A pointer to member runs both commands through the same three cases: off with no groups, on
    // with groups, off during a run even with groups.
    for (const bool corvane::ControlStates::*command :
         {&corvane::ControlStates::cleanUp, &corvane::ControlStates::saveList}) {
      QVERIFY(!(DecideControlStates({.groups = 0}).*command));
      QVERIFY(DecideControlStates({.groups = 3}).*command);
      QVERIFY(!(DecideControlStates({.scanning = true, .groups = 3}).*command));
    }
    // A clean-up in progress overrides every selection passed here.
    const corvane::ControlStates working = DecideControlStates(
        {.selectedDrives = 2, .selectedLocations = 1, .groupSelected = true, .cleaningUp = true});
    // Compared field by field with a default-constructed ControlStates.
    QCOMPARE(working, corvane::ControlStates{});
  }

  // Lookup is by exact key and is case-sensitive, so "productname" misses; any unknown key gives
  // an empty string.
  void VersionStrings() {
    QCOMPARE(VersionString("ProductName"), std::string("Corvane"));
    QCOMPARE(VersionString("FileVersion"), std::string("1.0.0.1"));
    QVERIFY(!VersionString("LegalCopyright").empty());
    QVERIFY(!VersionString("Website").empty());
    QCOMPARE(VersionString("NoSuchKey"), std::string());
    QCOMPARE(VersionString("productname"), std::string());
  }
};

QTEST_APPLESS_MAIN(WindowRulesTest)
#include "window_rules_test.moc"
