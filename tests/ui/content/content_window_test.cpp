// The file content window and its character viewer, on real files, and "Show Content" from the
// main window after a real scan.

#include <sys/stat.h>

#include <QFontInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "tests/ui/window_test_support.h"
#include "ui/content/character_viewer.h"
#include "ui/content/file_content_window.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// One gibibyte, 2^30 bytes, used to size the sparse files; 10 * kGiB is 10,737,418,240 bytes,
// which is exactly 167,772,160 lines of 64.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// Returns 256 bytes where byte i holds the value i, from 0 to 255, so that one small file carries
// every byte value through the viewer.
QByteArray AllBytes() {
  QByteArray bytes(256, Qt::Uninitialized);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

// A file of the given size whose content is a hole, but for a few bytes at its end.
bool MakeSparseFile(const QString& path, std::int64_t size, const QByteArray& tail) {
  // resize() extends the file without writing its body, and the tail is then written at size -
  // tail.size(). For example, a 10 GiB file with "THE END" gets those 7 bytes at its last 7
  // offsets. Any failed step returns false, and callers take that as a reason to skip the test.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) return false;
  return file.seek(size - tail.size()) && file.write(tail) == tail.size();
}

// Opens a file in a content window, not shown.
std::unique_ptr<FileContentWindow> Open(const QString& path) {
  // The window has no parent. On an error the text goes to the test log and a null pointer is
  // returned, so each caller checks the result with QVERIFY before using it.
  auto window = std::make_unique<FileContentWindow>(nullptr);
  const std::optional<QString> error = window->OpenFile(path.toStdString());
  if (error) qWarning("%s", qPrintable(*error));
  return error ? nullptr : std::move(window);
}

// Reads every line from 0 to LineCount() - 1 through LineText(), so it is only called on small
// files. An empty file gives an empty list.
QStringList Lines(const CharacterViewer& viewer) {
  QStringList lines;
  for (std::int64_t line = 0; line < viewer.LineCount(); ++line) lines << viewer.LineText(line);
  return lines;
}

// Builds a vertical wheel event at the centre of the target and delivers it at once with
// sendEvent. 120 is one notch; the tests show that a negative delta moves the top line down the
// file and a positive one moves it up.
void Wheel(QWidget* target, int delta) {
  const QPointF at = target->rect().center();
  QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

// Clicks the centre of column 0 of the row on the viewport, which is where an item view takes its
// mouse input. Passing Qt::ControlModifier adds the row to the selection instead of replacing it.
void ClickRow(QTableView& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect cell = list.visualRect(list.model()->index(row, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
}

}  // namespace

// Each private slot is one test, and each builds its own FileTree of real files. Slots ending in
// _data supply the rows for the slot of the same name without the suffix.
class ContentWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the fixed frame: 541 by 505 pixels with minimum equal to maximum, the viewer filling
  // the top 474 pixels, and the Close button under it. The viewer uses a 13-pixel monospace font
  // with 17-pixel lines.
  void WindowLayout() {
    FileTree tree;
    tree.File("a.txt", "abc");
    auto window = Open(tree.Root() + "/a.txt");
    QVERIFY(window);
    const auto& ui = window->parts();
    QCOMPARE(window->windowTitle(), "File " + tree.Root() + "/a.txt");
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->size(), QSize(541, 505));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(ui.viewer->geometry(), QRect(0, 0, 541, 474));
    QCOMPARE(ui.closeButton->geometry(), QRect(458, 476, 80, 25));
    QCOMPARE(ui.closeButton->text(), QString("Close"));
    QCOMPARE(ui.closeButton->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(QFontInfo(ui.viewer->font()).family(), QString("Liberation Mono"));
    QCOMPARE(ui.viewer->font().pixelSize(), 13);
    QCOMPARE(ui.viewer->LineHeight(), 17);
    QCOMPARE(ui.viewer->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ui.viewer->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The 64 characters of a line fit beside the scroll bar.
    QVERIFY(8 + 64 * QFontMetricsF(ui.viewer->font()).horizontalAdvance('W') <
            ui.viewer->viewport()->width());
    // Once shown, keyboard focus starts in the viewer, so the keys sent in the later tests reach
    // it without a click first.
    QCOMPARE(QApplication::focusWidget(), ui.viewer);
    QTest::mouseClick(ui.closeButton, Qt::LeftButton);
    QVERIFY(!window->isVisible());
  }

  // Centring happens in the constructor, from the parent's geometry. With the main window at (100,
  // 50) and 800 pixels wide, x is 100 + (800 - 541) / 2 = 229, using integer division.
  // QTRY_COMPARE waits because a move of a top-level window may not take effect at once.
  void CentredOverTheMainWindow() {
    const auto main = MakeWindow();
    QVERIFY(main);
    main->move(100, 50);
    QTRY_COMPARE(main->pos(), QPoint(100, 50));
    const FileContentWindow window(main.get());
    // No window manager frames the windows here, so the outer sizes are the client sizes.
    QCOMPARE(window.pos(),
             QPoint(100 + (main->width() - 541) / 2, 50 + (main->height() - 505) / 2));
  }

  // Every row pairs the file content with the lines the viewer must show. Lines are cut every 64
  // bytes whatever the content, and line-end bytes show as '.'. So "one\r\ntwo\r\n", which is 10
  // bytes, is a single line.
  void LinesOf64Characters_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("64 bytes") << QByteArray(64, 'x') << QStringList{QString(64, 'x')};
    QTest::newRow("100 bytes") << QByteArray(64, 'a') + QByteArray(36, 'b')
                               << QStringList{QString(64, 'a'), QString(36, 'b')};
    QTest::newRow("Windows line ends") << QByteArray("one\r\ntwo\r\n") << QStringList{"one..two.."};
    // Bytes 0 to 31 and 127 show as '.', and 32 to 126 show as themselves. That makes 128
    // characters, split into two lines of 64.
    const QString ascii = QString(32, '.') +
                          " !\"#$%&'()*+,-./0123456789:;<=>?"
                          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                          "`abcdefghijklmnopqrstuvwxyz{|}~.";
    // The 128 characters expected for bytes 128 to 255, with '.' at the positions that show no
    // character. U+00A0 and U+00AD are written as code points instead of literals.
    const QString high = QString::fromUtf8("€.‚ƒ„…†‡ˆ‰Š‹Œ.Ž..‘’“”•–—˜™š›œ.žŸ") + QChar(0xA0) +
                         QString::fromUtf8("¡¢£¤¥¦§¨©ª«¬") + QChar(0xAD) +
                         QString::fromUtf8(
                             "®¯°±²³´µ¶·¸¹º»¼½¾¿"
                             "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ");
    QTest::newRow("every byte") << AllBytes()
                                << QStringList{ascii.left(64), ascii.mid(64), high.left(64),
                                               high.mid(64)};
  }
  // Besides the text, the viewer must report the exact byte count and start at the top. The caret
  // starts on byte 0, or at -1 when there is no byte to sit on.
  void LinesOf64Characters() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    FileTree tree;
    tree.File("file.bin", content);
    const auto window = Open(tree.Root() + "/file.bin");
    QVERIFY(window);
    const auto& ui = window->parts();
    QCOMPARE(ui.viewer->ByteCount(), content.size());
    QCOMPARE(Lines(*ui.viewer), lines);
    QCOMPARE(ui.viewer->TopLine(), 0);
    QCOMPARE(ui.viewer->CaretOffset(), content.isEmpty() ? -1 : 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Renders the widget off screen so that the painting code runs over these lines, including the
    // case of no lines at all.
    ui.viewer->grab();  // paints every line on screen
  }

  // Each row names a kind of path that OpenFile refuses, together with the system's reason
  // expected after the path. The link points at a readable regular file and is still refused.
  void FilesThatCannotBeShown_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("named pipe, which must not keep the window waiting") << "fifo"
                                                                        << "Not a regular file";
    QTest::newRow("symbolic link") << "link"
                                   << "Too many levels of symbolic links";
  }
  // The "missing" kind creates nothing at "name". Each refusal must return an error of the form
  // Cannot open file "path". reason, and must leave the viewer empty.
  void FilesThatCannotBeShown() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    FileTree tree;
    tree.File("target.txt", "x");
    const QString path = tree.Root() + "/name";
    if (kind == "folder") tree.Folder("name");
    // Creates a named pipe at the path with owner read and write only. mkfifo returns 0 on
    // success.
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "link") QVERIFY(QFile::link(tree.Root() + "/target.txt", path));
    FileContentWindow window(nullptr);
    const std::optional<QString> error = window.OpenFile(path.toStdString());
    QVERIFY(error);
    QCOMPARE(*error, "Cannot open file \"" + path + "\". " + reason);
    QCOMPARE(window.parts().viewer->ByteCount(), 0);
  }

  void ReadsNothingOutsideItsLines() {
    // A file larger than the memory of most machines opens at once, is never read whole, and
    // its last line is reached by the keyboard.
    FileTree tree;
    const QString path = tree.Root() + "/large.img";
    // 10 GiB is a whole number of 64-byte lines, so LineCount() must be exactly size / 64 with no
    // partial last line.
    const std::int64_t size = 10 * kGiB;
    if (!MakeSparseFile(path, size, "THE END")) QSKIP("no room for a sparse file here");
    const auto window = Open(path);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    CharacterViewer& viewer = *window->parts().viewer;
    QCOMPARE(viewer.ByteCount(), size);
    QCOMPARE(viewer.LineCount(), size / 64);
    QCOMPARE(viewer.LineText(0), QString(64, '.'));
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End puts the caret on the last byte and scrolls so that the last line sits at the
    // bottom of the view. The top line is then LineCount() - VisibleLineCount().
    QCOMPARE(viewer.CaretOffset(), size - 1);
    QCOMPARE(viewer.TopLine(), viewer.LineCount() - viewer.VisibleLineCount());
    QCOMPARE(viewer.verticalScrollBar()->value(), viewer.verticalScrollBar()->maximum());
    // The last line is 64 bytes: 57 bytes of the hole, shown as '.', followed by the 7 bytes of
    // "THE END".
    QCOMPARE(viewer.LineText(viewer.LineCount() - 1), QString(57, '.') + "THE END");
    viewer.grab();
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(viewer.TopLine(), 0);
    QCOMPARE(viewer.CaretOffset(), 0);
  }

  void MoreLinesThanTheScrollBarCounts() {
    FileTree tree;
    const QString path = tree.Root() + "/huge.img";
    // 214,748,364,800 bytes divided by 64 gives 3,355,443,200 lines. That is more than the
    // 2,147,483,647 an int scroll bar value can hold, so bar positions must be scaled to lines.
    const std::int64_t size = 200 * kGiB;  // 3,355,443,200 lines
    if (!MakeSparseFile(path, size, "LAST")) QSKIP("no room for a sparse file here");
    const auto window = Open(path);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    CharacterViewer& viewer = *window->parts().viewer;
    QScrollBar& bar = *viewer.verticalScrollBar();
    const std::int64_t lastTop = viewer.LineCount() - viewer.VisibleLineCount();

    bar.setValue(bar.maximum() / 2);
    // Halfway along the bar must land within a thousandth of lastTop from its middle line, because
    // scaling cannot hit every line exactly.
    QVERIFY(qAbs(viewer.TopLine() - lastTop / 2) < lastTop / 1000);
    bar.setValue(bar.maximum());
    // The bar's maximum must still reach the exact last top line.
    QCOMPARE(viewer.TopLine(), lastTop);
    QVERIFY(viewer.LineText(viewer.LineCount() - 1).endsWith("LAST"));

    // Line by line, past what the bar can resolve.
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&viewer, Qt::Key_Up);
    QTest::keyClick(&viewer, Qt::Key_Up);
    // From the last byte, each Up moves back 64 bytes: size - 1 - 2 * 64.
    QCOMPARE(viewer.CaretOffset(), size - 1 - 2 * 64);
    Wheel(viewer.viewport(), 120);
    // One notch up from the last top moves exactly wheelScrollLines() lines, a step finer than the
    // scaled bar can express.
    QCOMPARE(viewer.TopLine(), lastTop - QApplication::wheelScrollLines());
    viewer.grab();
  }

  void KeyboardAndWheel() {
    FileTree tree;
    QByteArray content;
    // Line n of the file is the number n right-justified with '-' to 64 bytes, so viewer line n
    // holds exactly that record.
    for (int line = 0; line < 1000; ++line)
      content += QByteArray::number(line).rightJustified(64, '-');
    tree.File("lines.txt", content);
    const auto window = Open(tree.Root() + "/lines.txt");
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    CharacterViewer& viewer = *window->parts().viewer;
    const int page = viewer.VisibleLineCount();
    // Only whole 17-pixel lines count as visible.
    QCOMPARE(page, viewer.viewport()->height() / 17);

    QTest::keyClick(&viewer, Qt::Key_Right);
    QCOMPARE(viewer.CaretOffset(), 1);
    QTest::keyClick(&viewer, Qt::Key_Down);
    QCOMPARE(viewer.CaretOffset(), 65);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.CaretOffset(), 127);
    QTest::keyClick(&viewer, Qt::Key_Home);
    QCOMPARE(viewer.CaretOffset(), 64);
    QTest::keyClick(&viewer, Qt::Key_Left);
    QCOMPARE(viewer.CaretOffset(), 63);
    QCOMPARE(viewer.TopLine(), 0);

    // PageDown moves the top line and the caret by one page each, so the caret lands on 63 + page
    // * 64, in the same column.
    QTest::keyClick(&viewer, Qt::Key_PageDown);
    QCOMPARE(viewer.TopLine(), page);
    QCOMPARE(viewer.CaretOffset(), 63 + page * 64);
    QTest::keyClick(&viewer, Qt::Key_PageUp);
    QCOMPARE(viewer.TopLine(), 0);
    QCOMPARE(viewer.CaretOffset(), 63);

    // Moving the caret below the screen scrolls one line at a time.
    for (int line = 1; line <= page; ++line) QTest::keyClick(&viewer, Qt::Key_Down);
    // After page Down presses the caret is on line page, one below the last visible line page - 1,
    // so the view scrolls by exactly one line.
    QCOMPARE(viewer.TopLine(), 1);

    // A notch down moves the top from 1 to 1 + wheelScrollLines().
    Wheel(viewer.viewport(), -120);
    QCOMPARE(viewer.TopLine(), 1 + QApplication::wheelScrollLines());
    Wheel(viewer.viewport(), 60);  // half a notch waits for the other half
    QCOMPARE(viewer.TopLine(), 1 + QApplication::wheelScrollLines());
    Wheel(viewer.viewport(), 60);
    QCOMPARE(viewer.TopLine(), 1);
    QCOMPARE(viewer.verticalScrollBar()->value(), 1);
    // Ten notches up would pass the start of the file, so the top line stops at 0.
    Wheel(viewer.viewport(), 10 * 120);
    QCOMPARE(viewer.TopLine(), 0);

    // A click puts the caret on the byte under the pointer.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, QPoint(8 + 3, 17 * 2 + 5));
    QCOMPARE(viewer.CaretOffset(), 2 * 64);
  }

  // Typed text, Delete, Backspace and a paste must all leave the shown text, the file's bytes and
  // its modification time unchanged.
  void TypingChangesNothing() {
    FileTree tree;
    const QByteArray content("read only, always");
    tree.File("keep.txt", content);
    const QString path = tree.Root() + "/keep.txt";
    const QDateTime modified = QFileInfo(path).lastModified();
    const auto window = Open(path);
    QVERIFY(window);
    const auto& ui = window->parts();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(ui.viewer, "xyz");
    QTest::keyClick(ui.viewer, Qt::Key_Delete);
    QTest::keyClick(ui.viewer, Qt::Key_Backspace);
    QTest::keyClick(ui.viewer, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ui.viewer->LineText(0), QString::fromLatin1(content));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
  }

  // From the main window: the copy selected in the location list when exactly one is, else the
  // group's first copy.
  void ShowContentOpensTheSelectedCopy() {
    // The two identical files form one group with two locations. Clicking location row 1 selects
    // only the second copy. Column 0 of the location list holds the folder, and the caption adds
    // the file name to it.
    FileTree tree;
    QByteArray content = QByteArray(64, 'a') + QByteArray(36, 'b');
    tree.File("x/report.txt", content);
    tree.File("y/report.txt", content);
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    ClickRow(*ui.groupList, 0);
    ClickRow(*ui.locationList, 1);
    const QString first = ui.locationList->model()->index(0, 0).data().toString();
    const QString second = ui.locationList->model()->index(1, 0).data().toString();

    QString caption;
    QStringList lines;
    bool viewerHadFocus = false;
    QPoint place;
    // The callback records what the modal window shows, then closes it. The checks after the click
    // depend on the callback having run by the time the click returns.
    WhenModalAppears<FileContentWindow>([&](FileContentWindow& shown) {
      caption = shown.windowTitle();
      lines = Lines(*shown.parts().viewer);
      viewerHadFocus = shown.focusWidget() == shown.parts().viewer;
      place = shown.pos();
      QTest::mouseClick(shown.parts().closeButton, Qt::LeftButton);
    });
    QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
    QCOMPARE(caption, "File " + second + "/report.txt");
    QCOMPARE(lines, (QStringList{QString(64, 'a'), QString(36, 'b')}));
    QVERIFY(viewerHadFocus);
    // The window is centred over the main window, the same way as in CentredOverTheMainWindow.
    QCOMPARE(place, QPoint(window->x() + (window->width() - 541) / 2,
                           window->y() + (window->height() - 505) / 2));
    // Every opening is a fresh window, gone once it is closed.
    QVERIFY(window->findChildren<FileContentWindow*>().isEmpty());

    // Opens and closes the content window once and returns its caption. It is used to check which
    // copy gets chosen.
    const auto captionShown = [&] {
      QString shownCaption;
      WhenModalAppears<FileContentWindow>([&](FileContentWindow& shown) {
        shownCaption = shown.windowTitle();
        QTest::mouseClick(shown.parts().closeButton, Qt::LeftButton);
      });
      QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
      return shownCaption;
    };
    // Two copies selected, or none: the first.
    ClickRow(*ui.locationList, 0, Qt::ControlModifier);
    QCOMPARE(captionShown(), "File " + first + "/report.txt");
    ui.locationList->clearSelection();
    QCOMPARE(captionShown(), "File " + first + "/report.txt");
  }

  // Two files of zero bytes still form a group, with "0" in its size column. The window opens them
  // with an empty viewer instead of refusing.
  void ShowContentOfAnEmptyFile() {
    FileTree tree;
    tree.File("x/empty.log", {});
    tree.File("y/empty.log", {});
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    ClickRow(*ui.groupList, 0);
    QCOMPARE(ui.groupList->model()->index(0, 1).data().toString(), QString("0"));
    const QString first = ui.locationList->model()->index(0, 0).data().toString();
    QString caption;
    std::int64_t bytes = -1;
    WhenModalAppears<FileContentWindow>([&](FileContentWindow& shown) {
      caption = shown.windowTitle();
      bytes = shown.parts().viewer->ByteCount();
      shown.close();
    });
    QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
    QCOMPARE(caption, "File " + first + "/empty.log");
    QCOMPARE(bytes, 0);
  }

  // The first copy is deleted after the scan. Show Content then reports the open error in a
  // critical message box titled with the application's display name, and that text ends with a '.'
  // after the reason.
  void ShowContentOfAFileGoneSinceTheScan() {
    FileTree tree;
    tree.File("x/gone.txt", "soon gone");
    tree.File("y/gone.txt", "soon gone");
    const auto window = MakeWindow({MakeVolume(tree.RootBytes())});
    QVERIFY(window);
    const auto& ui = AllParts(*window);
    window->SelectAllDrives();
    QVERIFY(ScanAndWait(*window));
    ClickRow(*ui.groupList, 0);
    const QString first = ui.locationList->model()->index(0, 0).data().toString() + "/gone.txt";
    QVERIFY(QFile::remove(first));

    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModalAppears<QMessageBox>([&](QMessageBox& box) {
      caption = box.windowTitle();
      text = box.text();
      icon = box.icon();
      box.accept();
    });
    QTest::mouseClick(ui.showContentButton, Qt::LeftButton);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(caption, QGuiApplication::applicationDisplayName());
    QCOMPARE(text, "Cannot open file \"" + first + "\". No such file or directory.");
    // No content window may remain among the top-level windows after the failure.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      QVERIFY(qobject_cast<FileContentWindow*>(widget) == nullptr);
    }
    // A failed opening leaves the scan results as they were: one group, still listing both copies.
    QCOMPARE(ui.groupList->model()->rowCount(), 1);
    QCOMPARE(ui.locationList->model()->rowCount(), 2);
  }
};

// Creates the application object and runs every private slot, feeding each test its _data rows.
// The .moc include is needed because Q_OBJECT appears in this .cpp file.
QTEST_MAIN(ContentWindowTest)
#include "content_window_test.moc"
