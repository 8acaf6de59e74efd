// Sorting the result lists by a click on a column header, and the copies' modification times.

#include <QDateTime>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "engine/index/duplicate_index.h"
#include "tests/ui/window_test_support.h"
#include "ui/files/group_list_model.h"
#include "ui/files/location_list_model.h"
#include "ui/widgets/display_text.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Scrolls the row into view first, since the rectangle of a row that is off screen gives a point
// outside the viewport; the modifiers let a caller extend a selection.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  list.scrollTo(list.model()->index(row, 0));
  const QRect cell = list.visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Clicks 5 pixels right of the section's left edge, at half the header's height, so the point
// stays inside the section for any width above 5 pixels; in these tests the first click on a
// header sorts ascending and a second click on it reverses the order.
void ClickHeader(QTableView& list, int column) {
  QHeaderView& header = *list.horizontalHeader();
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                    QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
}

// Gives -1 when no row shows the name in column 0; indexOf returns a qsizetype, hence the cast.
int RowOf(const QTableView& groups, const QString& name) {
  return static_cast<int>(ColumnTexts(groups, 0).indexOf(name));
}

// QVERIFY here fails the test and returns from this helper only, so the caller goes on after a
// failure.
void SetModified(const QString& path, const QDateTime& when) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// C.dat: 1 byte, three copies, modified in 2021 (a), 2019 (b) and 2020 (c); b.txt: 3 bytes, two
// copies; a.bin: 5 bytes, two copies.
void BuildTree(const FileTree& tree) {
  // Each time is set after its file is written, because writing the file would set its
  // modification time again.
  const int years[] = {2021, 2019, 2020};
  int next = 0;
  for (const char* folder : {"a", "b", "c"}) {
    const QString path = QString("%1/C.dat").arg(folder);
    tree.File(path, "c");
    SetModified(tree.Root() + "/" + path, QDateTime(QDate(years[next++], 5, 1), QTime(10, 0)));
  }
  for (const char* folder : {"a", "b"}) tree.File(QString("%1/b.txt").arg(folder), "bbb");
  for (const char* folder : {"a", "c"}) tree.File(QString("%1/a.bin").arg(folder), "aaaaa");
}

// The tree is declared before the window, so the window is destroyed first and never outlives the
// files it scanned.
struct ScannedWindow {
  FileTree tree;
  std::unique_ptr<MainWindow> window;
};

// Gives nullptr when the window cannot be made or the scan does not finish, which each test checks
// with QVERIFY.
std::unique_ptr<ScannedWindow> ScanTree() {
  auto scanned = std::make_unique<ScannedWindow>();
  BuildTree(scanned->tree);
  scanned->window = MakeWindow({MakeVolume(scanned->tree.RootBytes())});
  if (!scanned->window) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// The names of the groups in the order the scan found them.
QStringList FoundOrder(const MainWindow& window) {
  // The engine's own group order, which the list shows before any header is clicked and again
  // after a new scan.
  QStringList names;
  for (const DuplicateGroup& group : window.Engine().Groups()) {
    names << DisplayText(group.FileName());
  }
  return names;
}

}  // namespace

class SortedListsTest : public QObject {
  Q_OBJECT

 private slots:
  void HeaderClicksSortAndANewScanGivesBackTheFoundOrder() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    QTableView& groups = *ui.groupList;
    QTableView& locations = *ui.locationList;
    QCOMPARE(ColumnTexts(groups, GroupListModel::kFileName), FoundOrder(window));

    // Size ascending: C.dat (1 byte), b.txt (3), a.bin (5).
    ClickHeader(groups, GroupListModel::kSize);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kSize), (QStringList{"1", "3", "5"}));
    QCOMPARE(groups.horizontalHeader()->sortIndicatorSection(), int{GroupListModel::kSize});
    ClickHeader(groups, GroupListModel::kSize);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kSize), (QStringList{"5", "3", "1"}));
    // Only the counts are compared, since b.txt and a.bin both have 2 copies and their order
    // between them is not fixed here.
    ClickHeader(groups, GroupListModel::kCount);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kCount), (QStringList{"2", "2", "3"}));
    // "C.dat" comes last although 'C' sorts before 'a' by code point, so the name column does not
    // sort by plain case-sensitive order.
    ClickHeader(groups, GroupListModel::kFileName);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kFileName),
             (QStringList{"a.bin", "b.txt", "C.dat"}));

    // The selection and the copies shown stay with their group.
    ClickRow(groups, RowOf(groups, "C.dat"));
    // The copies of C.dat, taken before the resort, to check they are still the ones shown once
    // the group has moved.
    const QStringList copies = ColumnTexts(locations, LocationListModel::kLocation);
    // The second click reverses the names, which moves C.dat from row 2 to row 0, and the single
    // selected row moves with it.
    ClickHeader(groups, GroupListModel::kFileName);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kFileName),
             (QStringList{"C.dat", "b.txt", "a.bin"}));
    QCOMPARE(groups.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(groups.selectionModel()->selectedRows().front().row(), 0);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation), copies);

    const QString root = scanned->tree.Root();
    ClickHeader(locations, LocationListModel::kLocation);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/a", root + "/b", root + "/c"}));
    ClickHeader(locations, LocationListModel::kLocation);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/c", root + "/b", root + "/a"}));

    // A new scan shows what it found in the order found, in both lists.
    QVERIFY(ScanAndWait(window));
    QCOMPARE(groups.horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(locations.horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(ColumnTexts(groups, GroupListModel::kFileName), FoundOrder(window));
    ClickRow(groups, RowOf(groups, "C.dat"));
    // The engine's groups are indexed by found order, which matches the rows again now that the
    // sort is gone.
    const DuplicateGroup& group =
        window.Engine().Groups()[static_cast<std::size_t>(FoundOrder(window).indexOf("C.dat"))];
    QStringList found;
    for (std::size_t i = 0; i < group.LocationCount(); ++i) found << DisplayText(group.Folder(i));
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation), found);
  }

  // Rows are mapped to their group and copy, whatever the order shown.
  void DeleteSelectedActsOnTheRowsShownAfterASort() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    QTableView& groups = *ui.groupList;
    QTableView& locations = *ui.locationList;
    const QString root = scanned->tree.Root();
    // Groups go in size order (C.dat, b.txt, a.bin); two clicks on Location leave the copies in
    // descending order, so row 0 of C.dat is the copy in c.
    ClickHeader(groups, GroupListModel::kSize);
    ClickHeader(locations, LocationListModel::kLocation);
    ClickHeader(locations, LocationListModel::kLocation);

    ClickRow(groups, RowOf(groups, "C.dat"));
    ClickRow(locations, 0);
    // The handler has to be in place before the click, because the confirmation box is modal and
    // the click does not return until the box closes.
    WhenModalAppears<QMessageBox>(
        [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(root + "/c/C.dat"));
    // The descending order of the copies holds after the delete, leaving b before a.
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/b", root + "/a"}));
    QCOMPARE(ColumnTexts(groups, GroupListModel::kCount), (QStringList{"2", "2", "2"}));

    // The location sort carries over to this group, so its row 0 is the copy in b, as the next
    // check confirms.
    ClickRow(groups, RowOf(groups, "b.txt"));
    ClickRow(locations, 0);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation).front(), root + "/b");
    WhenModalAppears<QMessageBox>(
        [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(root + "/b/b.txt"));
    QVERIFY(QFile::exists(root + "/a/b.txt"));
    // The group is gone; the others keep their rows and their order.
    QCOMPARE(ColumnTexts(groups, GroupListModel::kFileName), (QStringList{"C.dat", "a.bin"}));
    QCOMPARE(ColumnTexts(groups, GroupListModel::kSize), (QStringList{"1", "5"}));
    ClickRow(groups, RowOf(groups, "a.bin"));
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/c", root + "/a"}));
  }

  void ModifiedColumnShowsEachCopysTimeAndSorts() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    QTableView& locations = *ui.locationList;
    const QString root = scanned->tree.Root();
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "C.dat"));
    // Ascending by time: b (2019), c (2020), a (2021).
    ClickHeader(locations, LocationListModel::kModified);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/b", root + "/c", root + "/a"}));
    // Local time, written as "Created" is.
    QCOMPARE(ColumnTexts(locations, LocationListModel::kModified),
             (QStringList{"1 May 2019 10:00:00", "1 May 2020 10:00:00", "1 May 2021 10:00:00"}));
    // The second click reverses the order to a, c, b.
    ClickHeader(locations, LocationListModel::kModified);
    QCOMPARE(ColumnTexts(locations, LocationListModel::kLocation),
             (QStringList{root + "/a", root + "/c", root + "/b"}));
  }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(SortedListsTest)
#include "sorted_lists_test.moc"
