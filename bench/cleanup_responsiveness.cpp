// Times a clean-up from the main window: scans the folders, answers the clean-up dialog (the
// first found stays; the others are deleted, moved to the trash with --trash, or share the kept
// copy's blocks with --share, on Btrfs or XFS), then measures,
// from the Yes (with --share, from Clean Up, as the probe comes first) to the end of the work, the
// longest gap between two ticks of a 10 ms timer on the window's thread, which bounds how long any
// event waited, and the total time. Not a test.
//
//   cleanup_responsiveness [--trash | --share] [--idle MS] FOLDER...
//
// --idle first measures the same gaps for MS ms with the window idle: what the machine itself
// adds, on a machine shared with other work.
//
// Make a tree with make_copies_tree.py; with --trash, point XDG_DATA_HOME at a folder on the
// tree's file system, or the copies go to your own trash.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "bench/tick_gaps.h"
#include "bench/timing_window_setup.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/main_window.h"

namespace {

// Runs `action` on the next modal window of type T, from inside its modal loop.
template <typename T>
void WhenModalAppears(std::function<void(T&)> action) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(*window);
  });
  poll->start();
}

// Runs `action` once `widget` is enabled.
void WhenEnabled(QWidget& widget, std::function<void()> action) {
  auto* poll = new QTimer(&widget);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &widget, action = std::move(action)] {
    if (!widget.isEnabled()) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  bool trash = false;
  bool share = false;
  int idleMs = 0;
  std::vector<corvane::Volume> volumes;
  const QStringList arguments = QApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--trash") {
      trash = true;
    } else if (arguments[i] == "--share") {
      share = true;
    } else if (arguments[i] == "--idle" && i + 1 < arguments.size()) {
      idleMs = arguments[++i].toInt();
    } else {
      volumes.push_back({arguments[i].toStdString(), {}, {}});
    }
  }
  if (volumes.empty()) {
    std::fprintf(stderr,
                 "usage: cleanup_responsiveness [--trash | --share] [--idle MS] FOLDER...\n");
    return 2;
  }

  corvane::MainWindow window(TimingWindowSetup(volumes));
  window.show();
  window.SelectAllDrives();

  TickGaps idle;
  TickGaps gaps;
  QElapsedTimer scan;
  QElapsedTimer report;
  QObject::connect(&window, &corvane::MainWindow::RunEnded, [&] {
    std::printf("scan: %lld ms, %s\n", static_cast<long long>(scan.elapsed()),
                qPrintable(window.parts().filesFoundItem->Caption()));
    WhenModalAppears<corvane::CleanupDialog>([&](corvane::CleanupDialog& dialog) {
      if (share) {
        dialog.parts().shareSpace->click();
      } else if (!trash) {
        dialog.parts().deleteCopies->click();
      }
      WhenModalAppears<QMessageBox>([&](QMessageBox& question) {
        if (!share) gaps.Start();
        question.button(QMessageBox::Yes)->click();
      });
      // The preview plans in pieces, and Clean Up waits for the whole plan.
      WhenEnabled(*dialog.parts().cleanUpButton, [&dialog, &gaps, share, trash] {
        const char* const action = share ? "share blocks" : trash ? "move to the trash" : "delete";
        std::printf("clean-up: %s, %s\n", action, qPrintable(dialog.parts().summaryLabel->text()));
        // Sharing first probes the file systems, behind the same window.
        if (share) gaps.Start();
        dialog.parts().cleanUpButton->click();
      });
    });
    window.CleanUp();
  });
  QObject::connect(&window, &corvane::MainWindow::CleanupEnded, [&] {
    gaps.Stop();
    std::printf("work: %.0f ms; longest gap between 10 ms ticks: %.1f ms (%d ticks)\n",
                gaps.TotalMs(), gaps.LongestMs(), gaps.Ticks());
    for (const auto& [at, gap] : gaps.LongGaps()) {
      std::printf("  gap of %.1f ms from %.0f ms into the work\n", gap, at);
    }
    std::printf("%s\n", qPrintable(window.parts().filesFoundItem->Caption()));
    WhenModalAppears<QMessageBox>([&](QMessageBox& box) {
      std::printf("report after %lld ms: %s\n", static_cast<long long>(report.elapsed()),
                  qPrintable(box.text().section(u'\n', 0, 1)));
      box.button(QMessageBox::Ok)->click();
      // exit, not quit: quitting asks the window to close, and closing shows the reminder.
      QApplication::exit(0);
    });
    report.start();
  });
  QTimer::singleShot(0, [&] {
    idle.Start();
    QTimer::singleShot(idleMs, [&] {
      idle.Stop();
      if (idleMs > 0) {
        std::printf("idle window, %d ms: longest gap between 10 ms ticks: %.1f ms (%d ticks)\n",
                    idleMs, idle.LongestMs(), idle.Ticks());
      }
      scan.start();
      window.StartScanning();
    });
  });
  return QApplication::exec();
}
