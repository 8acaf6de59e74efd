// Times the clean-up dialog's preview on a large index: scans the folders, opens "Clean Up..."
// and drives the preview as a user does, each step its own event: 200 pages down and back, jumps
// to the end and the start, 50 jumps of the scroll bar, unticking a group, keeping another copy,
// unticking 1,000 copies one by one, changing the rule twice with them unticked, and changing the
// action. Meanwhile a 10 ms timer on the window's thread ticks; the longest gap between two ticks
// bounds how long any event waited. Not a test.
//
//   cleanup_preview_timing [--idle MS] FOLDER...
//
// --idle first measures the same gaps for MS ms with the window idle: what the machine itself
// adds, on a machine shared with other work. Make a tree with make_copies_tree.py, e.g.
// 100000 groups of 2 copies. Nothing is cleaned up: the dialog is cancelled at the end.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/tick_gaps.h"
#include "bench/timing_window_setup.h"
#include "ui/cleanup/cleanup_dialog.h"
#include "ui/widgets/group_bar.h"
#include "ui/window/main_window.h"

namespace {

// Steps run one after the other, each from the event loop, 15 ms apart: a tick can come between.
class Steps {
 public:
  void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Run(std::function<void()> done) {
    done_ = std::move(done);
    Next();
  }

 private:
  void Next() {
    if (next_ == steps_.size()) {
      done_();
      return;
    }
    QTimer::singleShot(15, [this] {
      steps_[next_++]();
      Next();
    });
  }

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  std::function<void()> done_;
};

void Report(const char* what, TickGaps& gaps) {
  std::printf("%-44s longest gap between 10 ms ticks: %6.1f ms\n", what, gaps.TakeLongestMs());
}

// Queues the user's work in the open dialog; reports each phase's longest gap.
void DriveThePreview(corvane::CleanupDialog& dialog, TickGaps& gaps, Steps& steps) {
  QTreeView& view = *dialog.parts().preview;
  const auto add = [&steps](int times, const std::function<void()>& step) {
    for (int i = 0; i < times; ++i) steps.Add(step);
  };
  const auto report = [&steps, &gaps](const char* what) {
    steps.Add([what, &gaps] { Report(what, gaps); });
  };
  // The rest of the plan comes in slices; the steps wait for it.
  auto* planned = new QTimer(&dialog);
  const auto waitForThePlan = [&steps, &dialog, planned] {
    steps.Add([&dialog, planned] {
      QEventLoop wait;
      QObject::connect(planned, &QTimer::timeout, &wait, [&dialog, &wait] {
        if (dialog.parts().cleanUpButton->isEnabled()) wait.quit();
      });
      planned->start(1);
      wait.exec();
      planned->stop();
    });
    steps.Add([&dialog] {
      std::printf("preview complete: %d groups, %s\n", dialog.parts().preview->model()->rowCount(),
                  qPrintable(dialog.parts().summaryLabel->text()));
    });
  };
  waitForThePlan();
  report("planning the other groups, a slice at a time:");
  steps.Add([&view] {
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
  });
  add(200, [&view] { QTest::keyClick(&view, Qt::Key_PageDown); });
  add(200, [&view] { QTest::keyClick(&view, Qt::Key_PageUp); });
  report("200 pages down and 200 up:");
  steps.Add([&view] { QTest::keyClick(&view, Qt::Key_End); });
  steps.Add([&view] { QTest::keyClick(&view, Qt::Key_Home); });
  report("to the last row and back to the first:");
  auto random = std::make_shared<std::mt19937>(1);
  add(50, [&view, random] {
    QScrollBar& bar = *view.verticalScrollBar();
    bar.setValue(std::uniform_int_distribution<int>(0, bar.maximum())(*random));
  });
  report("50 jumps of the scroll bar:");
  steps.Add([&view] {
    view.setCurrentIndex(view.model()->index(view.model()->rowCount() / 2, 0));
    view.scrollTo(view.currentIndex());
    QTest::keyClick(&view, Qt::Key_Space);
  });
  report("untick a group:");
  steps.Add([&view, &dialog] {
    const QModelIndex group = view.model()->index(view.model()->rowCount() / 3, 0);
    view.setCurrentIndex(view.model()->index(view.model()->rowCount(group) - 1, 0, group));
    dialog.parts().keepCopyButton->click();
  });
  report("keep another copy of a group:");
  // Spread over the list, past the groups changed above.
  constexpr int kUnticked = 1000;
  for (int i = 0; i < kUnticked; ++i) {
    steps.Add([&view, i] {
      const int groups = view.model()->rowCount();
      const QModelIndex group = view.model()->index((i * (groups / kUnticked) + 7) % groups, 0);
      view.expand(group);
      for (int copy = 0; copy < view.model()->rowCount(group); ++copy) {
        const QModelIndex row = view.model()->index(copy, 0, group);
        if (row.data(Qt::CheckStateRole).value<Qt::CheckState>() != Qt::Checked) continue;
        view.setCurrentIndex(row);
        view.scrollTo(row);
        QTest::keyClick(&view, Qt::Key_Space);
        return;
      }
    });
  }
  report("untick 1,000 copies, one at a time:");
  steps.Add([&dialog] {
    std::printf("1,000 copies unticked: %s\n", qPrintable(dialog.parts().summaryLabel->text()));
  });
  steps.Add([&dialog] { dialog.parts().keepNewest->click(); });
  report("rule: the newest copy, 1,000 unticked (first slice):");
  waitForThePlan();
  report("planning the rule's other groups, a slice at a time:");
  steps.Add([&dialog] { dialog.parts().keepShortest->click(); });
  report("rule: the shortest path, 1,000 unticked (first slice):");
  steps.Add([&dialog] { dialog.parts().deleteCopies->click(); });
  report("action: delete them:");
  waitForThePlan();
  report("planning the rule's other groups, a slice at a time:");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  int idleMs = 0;
  std::vector<corvane::Volume> volumes;
  const QStringList arguments = QApplication::arguments().mid(1);
  for (int i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--idle" && i + 1 < arguments.size()) {
      idleMs = arguments[++i].toInt();
    } else {
      volumes.push_back({arguments[i].toStdString(), {}, {}});
    }
  }
  if (volumes.empty()) {
    std::fprintf(stderr, "usage: cleanup_preview_timing [--idle MS] FOLDER...\n");
    return 2;
  }

  corvane::MainWindow window(TimingWindowSetup(volumes));
  window.show();
  window.SelectAllDrives();

  TickGaps gaps;
  Steps steps;
  QElapsedTimer opening;
  QObject::connect(&window, &corvane::MainWindow::RunEnded, [&] {
    std::printf("scan: %s\n", qPrintable(window.parts().filesFoundItem->Caption()));
    auto* poll = new QTimer(&window);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto* dialog = qobject_cast<corvane::CleanupDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      poll->stop();
      std::printf("dialog open and shown after %.1f ms: %d groups in the preview, %s\n",
                  static_cast<double>(opening.nsecsElapsed()) / 1e6,
                  dialog->parts().preview->model()->rowCount(),
                  qPrintable(dialog->parts().summaryLabel->text()));
      Report("opening the dialog:", gaps);
      DriveThePreview(*dialog, gaps, steps);
      steps.Run([&, dialog] {
        gaps.Stop();
        std::printf("%d ticks in all\n", gaps.Ticks());
        dialog->reject();
        QApplication::exit(0);
      });
    });
    poll->start();
    gaps.Start();
    opening.start();
    QTimer::singleShot(0, &window, [&window] { window.CleanUp(); });
  });
  QTimer::singleShot(0, [&] {
    if (idleMs > 0) {
      gaps.Start();
      QTimer::singleShot(idleMs, [&] {
        Report("idle window:", gaps);
        gaps.Stop();
        window.StartScanning();
      });
    } else {
      window.StartScanning();
    }
  });
  return QApplication::exec();
}
