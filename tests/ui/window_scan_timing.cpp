// Times a scan run from the main window: from "Start Scanning" to the window's idle state, and,
// with --stop-after, from "Stop Scanning" to the idle state. Not a test; compare its figures
// with corvane-scan on the same folders.
//
//   window_scan_timing [--stop-after MS] FOLDER...

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/Unit1.h"
#include "ui/group_bar.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  int stopAfterMs = -1;
  std::vector<corvane::TMyDrives> volumes;
  const QStringList arguments = QApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--stop-after" && i + 1 < arguments.size()) {
      stopAfterMs = arguments[++i].toInt();
    } else {
      volumes.push_back({arguments[i].toStdString(), {}, {}});
    }
  }
  if (volumes.empty()) {
    std::fprintf(stderr, "usage: window_scan_timing [--stop-after MS] FOLDER...\n");
    return 2;
  }

  corvane::FormSetup setup;
  setup.drives = [volumes] { return volumes; };
  corvane::TForm1 window(std::move(setup));
  window.show();
  window.SelectAllDrives();

  QElapsedTimer sinceStart;
  QElapsedTimer sinceStop;
  QObject::connect(&window, &corvane::TForm1::RunEnded, [&] {
    const qint64 total = sinceStart.elapsed();
    std::printf("run: %lld ms, %s, %s\n", static_cast<long long>(total),
                qPrintable(window.grpScan->Item(3)->Caption()),
                qPrintable(window.grpScan->Item(4)->Caption()));
    if (sinceStop.isValid()) {
      std::printf("from Stop to idle: %lld ms\n", static_cast<long long>(sinceStop.elapsed()));
    }
    QApplication::quit();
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
