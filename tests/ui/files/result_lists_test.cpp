// The two result lists and their commands, driven through the real widgets after real scans.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "engine/index/duplicate_index.h"
#include "tests/ui/window_test_support.h"
#include "ui/content/character_viewer.h"
#include "ui/content/file_content_window.h"
#include "ui/files/group_list_model.h"
#include "ui/files/location_list_model.h"
#include "ui/widgets/created_text.h"
#include "ui/widgets/group_bar.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// Collects the display text of every column of one row, left to right, so a whole row can be
// compared at once, for example against {"three.txt", "4", "3"}.
QStringList RowTexts(const QTableView& list, int row) {
  QStringList texts;
  for (int column = 0; column < list.model()->columnCount(); ++column) {
    texts << list.model()->index(row, column).data().toString();
  }
  return texts;
}

// Gathers the row numbers of the selected rows and sorts them ascending, so comparisons against
// lists like {0, 1, 2} do not depend on the order the selection model reports them in.
QList<int> SelectedRows(const QTableView& list) {
  QList<int> rows;
  for (const QModelIndex& index : list.selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Finds a group's row by its name in the first column instead of assuming a position; gives -1
// when no row carries the name.
int RowOf(const QTableView& groups, const QString& name) {
  return static_cast<int>(ColumnTexts(groups, 0).indexOf(name));
}

// Scrolls first so the cell has an on-screen rectangle; a row outside the viewport would give a
// rectangle the click could miss. The click goes to the centre of column 0 with the given
// modifiers, so Ctrl and Shift exercise the extended selection.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  list.scrollTo(list.model()->index(row, 0));
  const QRect cell = list.visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
}

QString FileIn(const QString& folder, const QString& name) { return folder + "/" + name; }

// Three groups, each name its own: three.txt three times, two.txt and last.dat twice each.
void BuildTree(const FileTree& tree) {
  // Contents give the sizes the group list must show: "3333" is 4 bytes and "22" is 2. three.txt
  // and last.dat are both 4 bytes, but their names and contents differ, so they stay separate
  // groups.
  for (const char* folder : {"a", "b", "c"}) tree.File(QString("%1/three.txt").arg(folder), "3333");
  for (const char* folder : {"a", "b"}) tree.File(QString("%1/two.txt").arg(folder), "22");
  for (const char* folder : {"b", "c"}) tree.File(QString("%1/last.dat").arg(folder), "last");
}

// The tree is declared before the window, so members are destroyed in reverse order: the window
// goes first and the files it scanned still exist while it shuts down.
struct ScannedWindow {
  FileTree tree;
  std::unique_ptr<MainWindow> window;
};

// Gives null when the window cannot be made or the scan does not finish, which callers turn into a
// failed QVERIFY. A lambda without captures converts to the function pointer, so tests can pass
// their own tree.
std::unique_ptr<ScannedWindow> ScanTree(void (*build)(const FileTree&) = BuildTree) {
  auto scanned = std::make_unique<ScannedWindow>();
  build(scanned->tree);
  scanned->window = MakeWindow({MakeVolume(scanned->tree.RootBytes())});
  if (!scanned->window) return nullptr;
  scanned->window->SelectAllDrives();
  if (!ScanAndWait(*scanned->window)) return nullptr;
  return scanned;
}

// What the confirmation box showed, and the answer it was given.
struct Question {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Button texts are sorted so the comparison does not depend on the order in which the box lays
  // out its buttons.
  QStringList buttons;
  // Stays empty when the box has no default button.
  QString defaultButton;
};

// Registers a handler for the next modal QMessageBox and returns at once. The returned Question is
// filled in only when that box appears, so callers may read it only after the click that opens the
// box. The shared pointer keeps the record alive inside the handler after this function returns.
std::shared_ptr<Question> AnswerNextBox(std::function<void(QMessageBox&)> answer) {
  auto seen = std::make_shared<Question>();
  WhenModalAppears<QMessageBox>([seen, answer = std::move(answer)](QMessageBox& box) {
    seen->caption = box.windowTitle();
    seen->text = box.text();
    seen->icon = box.icon();
    for (QAbstractButton* button : box.buttons()) seen->buttons << button->text();
    seen->buttons.sort();
    // defaultButton() can be null, so its text is read only when a default button is set.
    if (box.defaultButton() != nullptr) seen->defaultButton = box.defaultButton()->text();
    // The answer runs last: pressing a button or closing the box ends it, and everything it showed
    // has already been copied.
    answer(box);
  });
  return seen;
}

// Presses a standard button with a real mouse click, so the box's own click handling decides the
// answer.
void Press(QMessageBox& box, QMessageBox::StandardButton which) {
  QTest::mouseClick(box.button(which), Qt::LeftButton);
}

// Makes a file that the system refuses to delete, for as long as the object lives.
class UndeletableFile {
 public:
  explicit UndeletableFile(const QString& path) : path_(path) {
    // A process with effective user id 0 is normally not stopped by permission bits, so only for
    // other users is it enough to take write permission away from the folder.
    if (::geteuid() != 0) {
      // The folder's write permission is what deleting needs.
      folder_ = QFileInfo(path).path();
      // made_ records whether the change took hold; the destructor restores only what was actually
      // changed.
      made_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      return;
    }
    // The owner of everything may still not delete from an immutable folder. The folder, not
    // the file: marking the file would move its change time, and it would no longer be the file
    // the scan met.
    path_ = QFileInfo(path).path();
    made_ = SetImmutable(true);
  }
  // An empty folder_ means the immutable flag was set, so the flag is cleared. Otherwise the
  // folder's owner read, write and execute permissions are set again.
  ~UndeletableFile() {
    if (!made_) return;
    if (folder_.isEmpty()) {
      SetImmutable(false);
    } else {
      QFile::setPermissions(
          folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
  }
  // Tests skip when this is false, because then the file could still be deleted.
  bool Made() const { return made_; }

 private:
  // Opens the path read-only, which also works for a folder, then reads the attribute flags,
  // changes only the immutable bit and writes them back, so other flags keep their values. Returns
  // false if the open or either ioctl fails; after a successful open the descriptor is closed on
  // every path.
  bool SetImmutable(bool on) const {
    const int file = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    int flags = 0;
    bool done = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(file);
    return done;
  }

  // Holds the file's path for ordinary users and its folder's path for user id 0.
  QString path_;
  QString folder_;
  bool made_ = false;
};

// Uses POSIX calls on a byte string, so the name reaches the file system exactly as given, with no
// conversion through QString. O_EXCL makes the call fail when the file already exists. The result
// is true only when one write stored every byte.
bool WriteRawFile(const std::string& path, std::string_view content) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return false;
  const bool written =
      ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ::close(file);
  return written;
}

// Checks existence by the raw bytes of the path, matching how WriteRawFile made the file.
bool RawFileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The exact text the delete confirmation must show, compared whole in the tests below.
const QString kConfirmation =
    "Are you sure you want to delete the selected files?\n"
    "Some applications might not work any longer when you delete the selected files.";

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class ResultListsTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsAreReadOnlyReportsWithTheirColumns() {
    const auto window = MakeWindow();
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    for (QTableView* list : {ui.groupList, ui.locationList}) {
      QVERIFY(list->showGrid());
      QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
      QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
      QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
      QVERIFY(list->isSortingEnabled());
      QVERIFY(list->horizontalHeader()->sectionsClickable());
      // Sorting is on, but -1 means no column is sorted until a header is clicked.
      QCOMPARE(list->horizontalHeader()->sortIndicatorSection(), -1);
      QCOMPARE(list->font().pixelSize(), 11);
      // QFontInfo reports the family actually resolved, so this fails when the font is missing and
      // another family is substituted.
      QCOMPARE(QFontInfo(list->font()).family(), QString("Liberation Sans"));
    }
    // Reads each column's horizontal header caption from the model, in column order.
    const auto captions = [](const QTableView& list) {
      QStringList texts;
      for (int column = 0; column < list.model()->columnCount(); ++column) {
        texts << list.model()->headerData(column, Qt::Horizontal).toString();
      }
      return texts;
    };
    QCOMPARE(captions(*ui.groupList), (QStringList{"Filename", "Size", "Count"}));
    QCOMPARE(captions(*ui.locationList), (QStringList{"Location", "Created", "Modified"}));
    // Fixed widths for the numeric and date columns; the name and location columns are not
    // checked.
    QCOMPARE(ui.groupList->horizontalHeader()->sectionSize(1), 70);
    QCOMPARE(ui.groupList->horizontalHeader()->sectionSize(2), 50);
    QCOMPARE(ui.locationList->horizontalHeader()->sectionSize(1), 130);
    QCOMPARE(ui.locationList->horizontalHeader()->sectionSize(2), 130);
  }

  void GroupAndLocationTexts() {
    // Made by hand: sizes no test tree should hold, and a copy in the root folder.
    DuplicateIndex groups;
    // Each call makes one entry. The second identity field is set one past groups.Count(), so each
    // entry gets its own value there.
    const auto add = [&](std::string_view name, std::string_view folder, std::int64_t size) {
      FileFacts facts;
      facts.identity = {1, static_cast<std::uint64_t>(groups.Count() + 1), size, {}, {}};
      groups.AddEntry(name, groups.AddFolder(folder), facts);
    };
    // 5 << 30 is 5368709120 bytes: the cell shows that exact number, and its hint shows "5.0 GiB".
    add("disk.img", "/srv/images", std::int64_t{5} << 30);
    add("empty", "/", 0);
    GroupListModel groupRows;
    groupRows.Fill(groups);
    QTableView groupList;
    groupList.setModel(&groupRows);
    QCOMPARE(RowTexts(groupList, 0), (QStringList{"disk.img", "5368709120", "1"}));
    QCOMPARE(RowTexts(groupList, 1), (QStringList{"empty", "0", "1"}));
    for (int column : {GroupListModel::kSize, GroupListModel::kCount}) {
      QCOMPARE(groupRows.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
               Qt::AlignRight | Qt::AlignVCenter);
    }
    // The name column gives no alignment value, so the view falls back to its default.
    QVERIFY(!groupRows.index(0, GroupListModel::kFileName).data(Qt::TextAlignmentRole).isValid());
    // The bytes in the cell, the size a person reads in its hint.
    QCOMPARE(groupRows.index(0, GroupListModel::kSize).data(Qt::ToolTipRole).toString(),
             QString("5.0 GiB"));
    QCOMPARE(groupRows.index(1, GroupListModel::kSize).data(Qt::ToolTipRole).toString(),
             QString("0 bytes"));

    LocationListModel locationRows;
    // groups[1] is the "empty" entry, whose folder is "/"; its location line must stay "/" with no
    // doubled slash.
    locationRows.Fill(groups[1], 1);
    QCOMPARE(locationRows.index(0, LocationListModel::kLocation).data().toString(), QString("/"));
    // The Created cell must match CreatedText of the group's own Created() value, not a text built
    // some other way.
    QCOMPARE(locationRows.index(0, LocationListModel::kCreated).data().toString(),
             corvane::CreatedText(groups[1].Created()));
  }

  // The model is told before the index drops a group and after: the views see Qt's order, the
  // row and those behind it as they were when the removal is announced.
  void GroupModelAnnouncesADropInQtsOrder() {
    // Three groups of the same size in one folder, kept apart only by their names.
    DuplicateIndex groups;
    for (const std::string_view name : {"first", "dropped", "behind"}) {
      FileFacts facts;
      facts.identity = {1, static_cast<std::uint64_t>(groups.Count() + 1), 10, {}, {}};
      groups.AddEntry(name, groups.AddFolder("/data"), facts);
    }
    GroupListModel model;
    model.Fill(groups);
    // The tester checks the model's consistency at every signal it emits and reports problems as
    // QtTest failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int countAnnounced = -1;
    QStringList namesAnnounced;
    // Runs while the removal is being announced. The model must still answer with all three rows,
    // including the one about to go, which shows the index has not yet dropped the group.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] {
      countAnnounced = model.rowCount();
      for (int row = 0; row < model.rowCount(); ++row) {
        namesAnnounced << model.index(row, GroupListModel::kFileName).data().toString();
      }
    });

    // The index drops the group between Begin and End, so the model must not read the index for
    // rows in that window, and views learn the new row count only after EndDropGroup.
    model.BeginDropGroup(1);
    groups.DeleteGroup(1);
    model.EndDropGroup();
    QCOMPARE(countAnnounced, 3);
    QCOMPARE(namesAnnounced, (QStringList{"first", "dropped", "behind"}));
    QCOMPARE(model.rowCount(), 2);
    // The group that was behind the dropped row now answers at row 1.
    QCOMPARE(model.index(1, GroupListModel::kFileName).data().toString(), QString("behind"));
  }

  void CreatedTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    const QDate day(2024, 3, 7);
    // Times with hours, minutes or seconds show after the date; a time of exactly midnight shows
    // the date alone.
    QTest::newRow("C, afternoon") << "C" << QDateTime(day, QTime(13, 5, 9))
                                  << "7 Mar 2024 13:05:09";
    QTest::newRow("C, midnight") << "C" << QDateTime(day, QTime(0, 0)) << "7 Mar 2024";
    // Milliseconds do not count: 00:00:00.500 still shows the date alone, while one second past
    // midnight shows the time.
    QTest::newRow("midnight and some milliseconds")
        << "C" << QDateTime(day, QTime(0, 0, 0, 500)) << "7 Mar 2024";
    QTest::newRow("one second past midnight")
        << "C" << QDateTime(day, QTime(0, 0, 1)) << "7 Mar 2024 00:00:01";
    QTest::newRow("US, 12-hour clock")
        << "en_US" << QDateTime(day, QTime(13, 5, 9)) << "3/7/24 1:05:09 PM";
    // 00:30 on a 12-hour clock is 12:30 AM.
    QTest::newRow("US, morning") << "en_US" << QDateTime(day, QTime(0, 30)) << "3/7/24 12:30:00 AM";
    QTest::newRow("German") << "de_DE" << QDateTime(day, QTime(8, 5, 9)) << "07.03.24 08:05:09";
    QTest::newRow("German, midnight") << "de_DE" << QDateTime(day, QTime(0, 0)) << "07.03.24";
  }
  void CreatedTexts() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    const QDate date = when.date();
    const QTime time = when.time();
    // The date and time are split into components, including milliseconds, and encoded into the
    // value CreatedText takes.
    const TDateTime value = EncodeDateTime({date.year(), date.month(), date.day(), time.hour(),
                                            time.minute(), time.second(), time.msec()});
    const QString text = corvane::CreatedText(value, QLocale(locale));
    QCOMPARE(text.simplified(), expected);  // some locales put a narrow blank before AM/PM
  }

  void ScanFillsTheGroupList() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    // BuildTree gives three groups, one per name.
    QCOMPARE(ui.groupList->model()->rowCount(), 3);
    QCOMPARE(RowTexts(*ui.groupList, RowOf(*ui.groupList, "three.txt")),
             (QStringList{"three.txt", "4", "3"}));
    QCOMPARE(RowTexts(*ui.groupList, RowOf(*ui.groupList, "two.txt")),
             (QStringList{"two.txt", "2", "2"}));
    // Right after a scan nothing is selected, so the location list is empty.
    QVERIFY(SelectedRows(*ui.groupList).isEmpty());
    QCOMPARE(ui.locationList->model()->rowCount(), 0);

    // The three folders are compared sorted, since the order of the location lines is not fixed
    // here.
    ClickRow(*ui.groupList, RowOf(*ui.groupList, "three.txt"));
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    QStringList expected;
    for (const char* folder : {"a", "b", "c"}) expected << scanned->tree.Root() + "/" + folder;
    QStringList sorted = folders;
    sorted.sort();
    QCOMPARE(sorted, expected);
    // Every line of a group shows the same Created text: three lines, each equal to the first.
    const QStringList created = ColumnTexts(*ui.locationList, 1);
    QCOMPARE(created.size(), 3);
    QVERIFY(!created[0].isEmpty());
    QCOMPARE(created.count(created[0]), 3);
  }

  void RunWithoutDuplicatesLeavesBothListsEmpty() {
    // Two files with one name but different contents make no group.
    const auto scanned = ScanTree([](const FileTree& tree) {
      tree.File("a/one.txt", "1");
      tree.File("b/one.txt", "2");
    });
    QVERIFY(scanned);
    QCOMPARE(scanned->window->Files().parts().groupList->model()->rowCount(), 0);
    QCOMPARE(scanned->window->Files().parts().locationList->model()->rowCount(), 0);
    // Nothing is selected, so both commands stay disabled.
    QVERIFY(!scanned->window->parts().showContentButton->isEnabled());
    QVERIFY(!scanned->window->parts().deleteButton->isEnabled());
  }

  // Unchecked at first; checked, it finds copies whatever their names, each location line is
  // the copy's full path, and the choice is kept for the next start.
  void AnyFileNameBoxFindsRenamedCopies() {
    FileTree tree;
    tree.File("a/photo.jpg", "picture");
    tree.File("b/photo (1).jpg", "picture");
    // The two empty files match each other whatever their names, so they form a group only when
    // empty files are included.
    tree.File("b/empty", "");
    tree.File("c/nothing", "");
    auto kept = std::make_shared<std::vector<RememberedRule>>();
    MainWindowSetup setup;
    // Records every rule the window hands over to be kept; the check below expects exactly one,
    // from the single click.
    setup.rememberRule = [kept](const RememberedRule& rule) { kept->push_back(rule); };
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())}, std::move(setup));
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    QVERIFY(!ui.anyNameBox->isChecked());
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 0);

    QTest::mouseClick(ui.anyNameBox, Qt::LeftButton);
    QVERIFY(ui.anyNameBox->isChecked());
    QCOMPARE(kept->size(), std::size_t{1});
    QVERIFY(kept->back().anyName);
    QVERIFY(!kept->back().includeEmpty);
    // The checked box takes effect on the next scan, so the scan is run again.
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 1);  // the empty files stay out
    const QString first = ColumnTexts(*ui.groupList, 0).at(0);
    // The group takes the name of one of its copies, and either copy may be the one chosen.
    QVERIFY(first == "photo.jpg" || first == "photo (1).jpg");
    QCOMPARE(RowTexts(*ui.groupList, 0), (QStringList{first, "7", "2"}));
    ClickRow(*ui.groupList, 0);
    // The first location line is the copy whose name the group shows. For example, a group named
    // "photo (1).jpg" starts with <root>/b/photo (1).jpg.
    const QString folderOfFirst = first == "photo.jpg" ? "/a/" : "/b/";
    QCOMPARE(ColumnTexts(*ui.locationList, 0).at(0), tree.Root() + folderOfFirst + first);
    QStringList lines = ColumnTexts(*ui.locationList, 0);
    lines.sort();
    QCOMPARE(lines, (QStringList{tree.Root() + "/a/photo.jpg", tree.Root() + "/b/photo (1).jpg"}));

    // A window started with the rule kept, and empty files asked for in the settings.
    MainWindowSetup again;
    // The window starts with this rule, so the box is checked at once; with empty files included,
    // the two empty files form a second group next to the photos.
    again.recallRule = [] { return RememberedRule{.anyName = true, .includeEmpty = true}; };
    const auto next = MakeWindow({MakeVolume(tree.RootBytes())}, std::move(again));
    QVERIFY(next);
    QVERIFY(next->parts().anyNameBox->isChecked());
    next->SelectAllDrives();
    QVERIFY(ScanAndWait(*next));
    QCOMPARE(next->Files().parts().groupList->model()->rowCount(), 2);
  }

  void LocationListFollowsTheGroupSelection() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const int three = RowOf(*ui.groupList, "three.txt");
    const int two = RowOf(*ui.groupList, "two.txt");
    const auto shown = [&] { return ui.locationList->model()->rowCount(); };

    // three.txt has three copies and two.txt has two, so the location count tells which group is
    // shown.
    ClickRow(*ui.groupList, three);
    QCOMPARE(shown(), 3);
    ClickRow(*ui.groupList, two);
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{two});
    QCOMPARE(shown(), 2);
    // With a copy selected, the delete command becomes available.
    ClickRow(*ui.locationList, 0);
    QVERIFY(ui.deleteButton->isEnabled());

    // Two groups: no copies stand there to be picked, but the first group can still be viewed.
    ClickRow(*ui.groupList, three, Qt::ControlModifier);
    QCOMPARE(SelectedRows(*ui.groupList).size(), 2);
    QCOMPARE(shown(), 0);
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.showContentButton->isEnabled());

    // Back to one group: its copies, none selected.
    ClickRow(*ui.groupList, two, Qt::ControlModifier);
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{three});
    QCOMPARE(shown(), 3);
    QVERIFY(SelectedRows(*ui.locationList).isEmpty());

    // A range, then the arrow keys.
    ClickRow(*ui.groupList, 0);
    // Shift-click from row 0 to row 2 selects all three groups, so no copies are listed.
    ClickRow(*ui.groupList, 2, Qt::ShiftModifier);
    QCOMPARE(SelectedRows(*ui.groupList), (QList<int>{0, 1, 2}));
    QCOMPARE(shown(), 0);
    ClickRow(*ui.groupList, 0);
    // Down from row 0 moves the single selection to row 1, and the list then holds as many lines
    // as that row's Count cell.
    QTest::keyClick(ui.groupList, Qt::Key_Down);
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{1});
    QCOMPARE(ColumnTexts(*ui.locationList, 0).size(),
             ui.groupList->model()->index(1, GroupListModel::kCount).data().toInt());
    // Shift+Down extends the selection to rows 1 and 2; Up then narrows it back to row 1 alone.
    QTest::keyClick(ui.groupList, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(SelectedRows(*ui.groupList), (QList<int>{1, 2}));
    QCOMPARE(shown(), 0);
    QTest::keyClick(ui.groupList, Qt::Key_Up);
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{1});
    QVERIFY(shown() > 0);

    // Ctrl+click on the only selected row takes the selection away.
    ClickRow(*ui.groupList, 1, Qt::ControlModifier);
    QVERIFY(SelectedRows(*ui.groupList).isEmpty());
    QCOMPARE(shown(), 0);
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(!ui.deleteButton->isEnabled());
  }

  // A path wider than its column is cut short in its middle; the hint over it gives the copy's
  // whole path. The "Created" header says whose time its column shows.
  void LongLocationsAndTheCreatedColumnExplainThemselves() {
    const auto scanned = ScanTree([](const FileTree& tree) {
      // A folder path long enough to be wider than the 130-wide... location column at this font,
      // checked just below.
      const QString deep = "a folder with a rather long name/and another one below it/and a third";
      tree.File(deep + "/copy.txt", "same");
      tree.File("short/copy.txt", "same");
    });
    QVERIFY(scanned);
    const auto& ui = AllParts(*scanned->window);
    ClickRow(*ui.groupList, 0);
    QTableView& list = *ui.locationList;
    const QString deepFolder =
        scanned->tree.Root() +
        "/a folder with a rather long name/and another one below it/and a third";
    // The deep folder's line is found by text, since the line order is not assumed.
    const int deep = static_cast<int>(ColumnTexts(list, 0).indexOf(deepFolder));
    QVERIFY(deep >= 0);
    QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
    QVERIFY(!list.wordWrap());
    // Confirms the text really is wider than its column; without that the eliding would never
    // happen and the test would prove nothing.
    QVERIFY(list.fontMetrics().horizontalAdvance(deepFolder) >
            list.horizontalHeader()->sectionSize(LocationListModel::kLocation));

    // Sends the view the same ToolTip help event a resting mouse would, then reads what QToolTip
    // shows; gives an empty string when no hint appears.
    const auto hintAt = [](QWidget* viewport, QPoint place) {
      QHelpEvent ask(QEvent::ToolTip, place, viewport->mapToGlobal(place));
      QApplication::sendEvent(viewport, &ask);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QModelIndex cell = list.model()->index(deep, LocationListModel::kLocation);
    // The cell shows the folder, and its hint adds the file name, giving the full path of that
    // copy.
    QCOMPARE(hintAt(list.viewport(), list.visualRect(cell).center()), deepFolder + "/copy.txt");
    const QHeaderView& header = *list.horizontalHeader();
    const int created = LocationListModel::kCreated;
    // Middle of the Created section, in the header viewport's coordinates, which is where its
    // caption sits.
    const QPoint createdCaption(
        header.sectionViewportPosition(created) + header.sectionSize(created) / 2,
        header.height() / 2);
    QCOMPARE(hintAt(header.viewport(), createdCaption),
             QString("When the group's first copy was created"));
  }

  void DeleteAnsweredNoChangesNothing_data() {
    QTest::addColumn<QString>("answer");
    // Three ways to refuse: the No button, the Escape key, and closing the box.
    QTest::newRow("No") << "No";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("box closed") << "close";
  }
  void DeleteAnsweredNoChangesNothing() {
    QFETCH(QString, answer);
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const int three = RowOf(*ui.groupList, "three.txt");
    ClickRow(*ui.groupList, three);
    ClickRow(*ui.locationList, 1);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    // The data row decides which of the three refusals the handler uses.
    const auto question = AnswerNextBox([answer](QMessageBox& box) {
      if (answer == "No") Press(box, QMessageBox::No);
      if (answer == "Escape") QTest::keyClick(&box, Qt::Key_Escape);
      if (answer == "close") box.close();
    });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QCOMPARE(question->caption, QString("Confirm"));
    QCOMPARE(question->text, kConfirmation);
    QCOMPARE(question->icon, QMessageBox::Question);
    // Texts are sorted, so "&No" comes before "&Share Blocks" and "&Yes"; the ampersands mark the
    // keyboard shortcuts.
    QCOMPARE(question->buttons, (QStringList{"&No", "&Share Blocks", "&Yes"}));
    QCOMPARE(question->defaultButton, QString("&Yes"));

    // After a refusal every copy is still on disk and both lists, both selections and the delete
    // command stay as they were.
    for (const QString& folder : folders) QVERIFY(QFile::exists(FileIn(folder, "three.txt")));
    QCOMPARE(ColumnTexts(*ui.locationList, 0), folders);
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{three});
    QCOMPARE(SelectedRows(*ui.locationList), QList<int>{1});
    QVERIFY(ui.deleteButton->isEnabled());
  }

  void DeleteOneOfThreeKeepsTheGroup() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const int three = RowOf(*ui.groupList, "three.txt");
    ClickRow(*ui.groupList, three);
    // Row 1 is the middle copy; rows 0 and 2 must survive.
    ClickRow(*ui.locationList, 1);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    AnswerNextBox([](QMessageBox& box) { Press(box, QMessageBox::Yes); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);

    QVERIFY(!QFile::exists(FileIn(folders[1], "three.txt")));
    QVERIFY(QFile::exists(FileIn(folders[0], "three.txt")));
    QVERIFY(QFile::exists(FileIn(folders[2], "three.txt")));
    QCOMPARE(ColumnTexts(*ui.locationList, 0), (QStringList{folders[0], folders[2]}));
    // The deleted line's selection goes with it, so no copy is selected and delete turns off,
    // while the group stays selected and can still be viewed.
    QVERIFY(SelectedRows(*ui.locationList).isEmpty());
    QCOMPARE(SelectedRows(*ui.groupList), QList<int>{three});
    // The group stays because two copies are left; its Count falls from 3 to 2.
    QCOMPARE(RowTexts(*ui.groupList, three), (QStringList{"three.txt", "4", "2"}));
    // The caption follows the number of groups: all three remain.
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 3"));
    QVERIFY(!ui.deleteButton->isEnabled());
    QVERIFY(ui.showContentButton->isEnabled());
  }

  void DeleteOneOfTwoDropsTheGroup() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    // The tester watches the live model while the group is removed, so wrong removal signals fail
    // the test.
    QAbstractItemModelTester tester(ui.groupList->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList names = ColumnTexts(*ui.groupList, 0);
    const int two = static_cast<int>(names.indexOf("two.txt"));
    ClickRow(*ui.groupList, two);
    ClickRow(*ui.locationList, 0);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    AnswerNextBox([](QMessageBox& box) { Press(box, QMessageBox::Yes); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);

    QVERIFY(!QFile::exists(FileIn(folders[0], "two.txt")));
    // A group with only one copy left is not a duplicate any more, so its row goes.
    QVERIFY(QFile::exists(FileIn(folders[1], "two.txt")));  // no longer listed, still on disk
    names.removeAt(two);
    QCOMPARE(ColumnTexts(*ui.groupList, 0), names);
    QCOMPARE(ui.locationList->model()->rowCount(), 0);
    QVERIFY(SelectedRows(*ui.groupList).isEmpty());
    QVERIFY(!ui.showContentButton->isEnabled());
    QVERIFY(!ui.deleteButton->isEnabled());
    // Two groups remain after the drop, and the caption shows 2.
    QCOMPARE(ui.filesFoundItem->Caption(), QString("Files Found: 2"));

    // The rows that moved up still lead to their own groups.
    for (int row = 0; row < names.size(); ++row) {
      ClickRow(*ui.groupList, row);
      QCOMPARE(ui.locationList->model()->rowCount(),
               ui.groupList->model()->index(row, GroupListModel::kCount).data().toInt());
    }
  }

  void EveryCopyChosenIsRefusedWithoutAQuestion() {
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const int two = RowOf(*ui.groupList, "two.txt");
    ClickRow(*ui.groupList, two);
    ClickRow(*ui.locationList, 0);
    // Ctrl-click adds the second line, so every copy of two.txt is selected.
    ClickRow(*ui.locationList, 1, Qt::ControlModifier);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);

    // The refusal is a warning answered with OK; no Yes/No question is asked.
    const auto box = AnswerNextBox([](QMessageBox& shown) { Press(shown, QMessageBox::Ok); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QCOMPARE(box->icon, QMessageBox::Warning);
    QVERIFY2(box->text.contains("Leave at least one copy unselected"), qPrintable(box->text));
    for (const QString& folder : folders) QVERIFY(QFile::exists(FileIn(folder, "two.txt")));
    QCOMPARE(RowTexts(*ui.groupList, two), (QStringList{"two.txt", "2", "2"}));
    // Nothing is deleted, and the selection of both copies stays.
    QCOMPARE(SelectedRows(*ui.locationList), (QList<int>{0, 1}));
  }

  void NamesThatAreNotUtf8AreShownViewedAndDeleted() {
    FileTree tree;
    tree.Folder("a");
    tree.Folder("b");
    const std::string name = "caf\xe9 \xff.txt";  // Latin-1 bytes, not UTF-8
    const std::string content = "bytes as they are";
    for (const char* folder : {"/a/", "/b/"}) {
      // Written through the raw POSIX path, so Qt never re-encodes the name.
      QVERIFY(WriteRawFile(tree.RootBytes() + folder + name, content));
    }
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    QCOMPARE(ui.groupList->model()->rowCount(), 1);
    const QString shownName = ui.groupList->model()->index(0, 0).data().toString();
    // The shown name equals decoding the bytes as UTF-8, where invalid bytes become replacement
    // characters.
    QCOMPARE(shownName, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    QVERIFY(shownName.contains(QChar::ReplacementCharacter));

    ClickRow(*ui.groupList, 0);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    QString viewed;
    // The first line of the viewer must be the file's contents, which shows the file was opened
    // through its real name bytes and not through the lossy displayed text.
    WhenModalAppears<FileContentWindow>([&viewed](FileContentWindow& shown) {
      viewed = shown.parts().viewer->LineText(0);
      shown.close();
    });
    QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
    QCOMPARE(viewed, QString::fromStdString(content));

    ClickRow(*ui.locationList, 1);
    AnswerNextBox([](QMessageBox& box) { Press(box, QMessageBox::Yes); });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    // Byte paths are built from the listed folder and the raw name, since the displayed name
    // cannot reach the file.
    const std::string deleted = folders[1].toStdString() + "/" + name;
    const std::string kept = folders[0].toStdString() + "/" + name;
    QVERIFY(!RawFileExists(deleted));
    QVERIFY(RawFileExists(kept));
    // One copy is left, so the only group is dropped.
    QCOMPARE(ui.groupList->model()->rowCount(), 0);
  }

  void CopiesThatCannotBeDeletedStayListed_data() {
    QTest::addColumn<QString>("obstacle");
    // Two ways a copy may refuse deletion: its contents grew after the scan, or the system forbids
    // removal.
    QTest::newRow("changed since the scan") << "changed";
    QTest::newRow("refused by the system") << "refused";
  }
  void CopiesThatCannotBeDeletedStayListed() {
    QFETCH(QString, obstacle);
    const auto scanned = ScanTree();
    QVERIFY(scanned);
    MainWindow& window = *scanned->window;
    const auto& ui = AllParts(window);
    const int three = RowOf(*ui.groupList, "three.txt");
    ClickRow(*ui.groupList, three);
    const QStringList folders = ColumnTexts(*ui.locationList, 0);
    const QString stuck = FileIn(folders[0], "three.txt");
    std::unique_ptr<UndeletableFile> guard;
    QString reason;
    // Appending makes the file differ from what the scan saw, and the window must leave such a
    // copy in place.
    if (obstacle == "changed") {
      QFile file(stuck);
      QVERIFY(file.open(QIODevice::Append));
      file.write("more");
      reason = "changed since the scan";
    } else {
      guard = std::make_unique<UndeletableFile>(stuck);
      if (!guard->Made()) QSKIP("this system lets every file be deleted");
      // The system's messages: an immutable folder gives "Operation not permitted", and a folder
      // without write permission gives "Permission denied".
      reason = ::geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    }
    // Rows 0 and 2 are selected and row 1 is left, so the choice passes the one-copy-left rule.
    ClickRow(*ui.locationList, 0);
    ClickRow(*ui.locationList, 2, Qt::ControlModifier);

    std::shared_ptr<Question> report;
    // The report appears while Yes is being handled, so its handler must be registered inside the
    // confirmation's handler, before Yes is pressed. report is set only when the confirmation
    // itself appeared.
    AnswerNextBox([&report](QMessageBox& box) {
      report = AnswerNextBox([](QMessageBox& shown) { Press(shown, QMessageBox::Ok); });
      Press(box, QMessageBox::Yes);
    });
    QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
    QVERIFY(report);

    QCOMPARE(report->icon, QMessageBox::Warning);
    // The report names the copy that could not go and the reason, after a blank line.
    QCOMPARE(report->text,
             "This copy could not be deleted and stays in the list:\n\n" + stuck + ": " + reason);
    QVERIFY(QFile::exists(stuck));
    QVERIFY(!QFile::exists(FileIn(folders[2], "three.txt")));
    // The stuck copy keeps its line and the deleted one loses it, leaving the group with two
    // copies.
    QCOMPARE(ColumnTexts(*ui.locationList, 0), (QStringList{folders[0], folders[1]}));
    QCOMPARE(RowTexts(*ui.groupList, three), (QStringList{"three.txt", "4", "2"}));
  }
};

QTEST_MAIN(ResultListsTest)
#include "result_lists_test.moc"
