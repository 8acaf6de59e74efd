// Times a scan run from the main window: from "Start Scanning" to the window's idle state, and,
// with --stop-after, from "Stop Scanning" to the idle state. Not a test; compare its figures
// with corvane-scan on the same folders.
//
// With --lists, it then times the group list: filling it from the index and painting it, as
// the end of a run does, then paging through it and back, painting every page.
//
//   window_scan_timing [--stop-after MS] [--lists] FOLDER...

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/timing_window_setup.h"
#include "ui/files/files_view.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/main_window.h"

namespace {

void TimeTheGroupList(corvane::MainWindow& window) {
  QElapsedTimer clock;
  clock.start();
  window.Files().FillList();
  window.UpdateGui();
  window.grab();
  QTableView& list = *window.Files().parts().groupList;
  std::printf("group list of %d rows filled and painted: %.1f ms\n", list.model()->rowCount(),
              static_cast<double>(clock.nsecsElapsed()) / 1e6);

  list.setFocus();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                    list.visualRect(list.model()->index(0, 0)).center());
  qint64 longest = 0;
  qint64 total = 0;
  int pages = 0;
  for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
    for (int page = 0; page < 200; ++page) {
      clock.restart();
      QTest::keyClick(&list, key);
      list.viewport()->grab();
      const qint64 spent = clock.nsecsElapsed();
      longest = std::max(longest, spent);
      total += spent;
      ++pages;
    }
  }
  std::printf("%d page steps with selection, one painting each: mean %.2f ms, longest %.2f ms\n",
              pages, static_cast<double>(total) / 1e6 / pages, static_cast<double>(longest) / 1e6);
  clock.restart();
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  list.viewport()->grab();
  std::printf("select every row and paint: %.2f ms\n",
              static_cast<double>(clock.nsecsElapsed()) / 1e6);
  clock.restart();
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
  list.viewport()->grab();
  std::printf("jump to the last row and paint: %.2f ms\n",
              static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  int stopAfterMs = -1;
  bool timeLists = false;
  std::vector<corvane::Volume> volumes;
  const QStringList arguments = QApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--stop-after" && i + 1 < arguments.size()) {
      stopAfterMs = arguments[++i].toInt();
    } else if (arguments[i] == "--lists") {
      timeLists = true;
    } else {
      volumes.push_back({arguments[i].toStdString(), {}, {}});
    }
  }
  if (volumes.empty()) {
    std::fprintf(stderr, "usage: window_scan_timing [--stop-after MS] [--lists] FOLDER...\n");
    return 2;
  }

  corvane::MainWindow window(TimingWindowSetup(volumes));
  window.show();
  window.SelectAllDrives();

  QElapsedTimer sinceStart;
  QElapsedTimer sinceStop;
  QObject::connect(&window, &corvane::MainWindow::RunEnded, [&] {
    const qint64 total = sinceStart.elapsed();
    std::printf("run: %lld ms, %s, %s\n", static_cast<long long>(total),
                qPrintable(window.parts().filesScannedItem->Caption()),
                qPrintable(window.parts().filesFoundItem->Caption()));
    if (sinceStop.isValid()) {
      std::printf("from Stop to idle: %lld ms\n", static_cast<long long>(sinceStop.elapsed()));
    }
    if (timeLists) TimeTheGroupList(window);
    // exit, not quit: quitting asks the window to close, and closing shows the reminder.
    QApplication::exit(0);
  });
  QTimer::singleShot(0, [&] {
    sinceStart.start();
    window.StartScanning();
    if (stopAfterMs >= 0) {
      QTimer::singleShot(stopAfterMs, [&] {
        sinceStop.start();
        window.StopScanning();
      });
    }
  });
  return QApplication::exec();
}
