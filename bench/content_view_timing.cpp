// Times the file content window on a large sparse file: opening and first painting, the jump
// to the last line, and paging through, with the process's peak memory before and after.
// Not a test.
//
//   content_view_timing [SIZE_GIB] [FOLDER]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "ui/content/character_viewer.h"
#include "ui/content/file_content_window.h"

namespace {

// ru_maxrss is the peak resident size in KiB on Linux and never goes down, so a later call reports
// the highest point of the whole run.
long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const qint64 gib = arguments.size() > 1 ? arguments[1].toLongLong() : 10;
  // With a FOLDER the directory is made inside it; an empty template uses the default temporary
  // location, and the directory is removed when it goes out of scope.
  QTemporaryDir folder(arguments.size() > 2 ? arguments[2] + "/content-XXXXXX" : QString());
  const QString path = folder.filePath("sparse.img");
  {
    QFile file(path);
    // The length is set without writing any bytes: 10 << 30 gives 10,737,418,240 bytes for the
    // default.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(gib << 30)) {
      std::fprintf(stderr, "cannot make a sparse file of %lld GiB in %s\n", gib,
                   qPrintable(folder.path()));
      return 1;
    }
  }
  std::printf("sparse file of %lld GiB; peak memory before: %ld KiB\n", gib, PeakKiB());

  QElapsedTimer clock;
  clock.start();
  corvane::FileContentWindow window(nullptr);
  if (const auto error = window.OpenFile(path.toStdString())) {
    std::fprintf(stderr, "%s\n", qPrintable(*error));
    return 1;
  }
  window.show();
  // Grabbing forces a paint, so the time includes the first painting and not just the opening.
  window.grab();
  std::printf("opened and painted: %.2f ms\n", Ms(clock));

  corvane::CharacterViewer& viewer = *window.parts().viewer;
  clock.restart();
  QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
  viewer.viewport()->grab();
  std::printf("to the last of %lld lines and painted: %.2f ms\n",
              static_cast<long long>(viewer.LineCount()), Ms(clock));

  clock.restart();
  // The grab after each key makes every step pay for its own painting, so the mean is the total
  // divided by 500.
  for (int page = 0; page < 500; ++page) {
    QTest::keyClick(&viewer, Qt::Key_PageUp);
    viewer.viewport()->grab();
  }
  std::printf("500 page steps, one painting each: mean %.3f ms\n", Ms(clock) / 500);
  std::printf("peak memory after: %ld KiB\n", PeakKiB());
  return 0;
}
