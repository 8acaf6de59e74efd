#pragma once

// Builds small file trees in a temporary folder and main windows that scan them.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/files/files_view.h"
#include "ui/folders/folders_view.h"
#include "ui/window/donation_reminder.h"
#include "ui/window/main_window.h"

namespace corvane::testing {

class FileTree {
 public:
  QString Root() const { return folder_.path(); }
  std::string RootBytes() const { return folder_.path().toStdString(); }
  std::string PathBytes(const QString& relative) const {
    return folder_.filePath(relative).toStdString();
  }

  void File(const QString& relative, const QByteArray& content) const {
    const QString path = folder_.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }

  void Folder(const QString& relative) const { QDir().mkpath(folder_.filePath(relative)); }

 private:
  QTemporaryDir folder_;
};

inline Volume MakeVolume(std::string mountPoint, std::string label = {}) {
  return {std::move(mountPoint), std::move(label), "ext4"};
}

// A shown main window over the given volumes and no folder lines, with the program's own
// version strings and the default rule, which it keeps nowhere; no folder is protected unless
// `setup` says.
inline std::unique_ptr<MainWindow> MakeWindow(std::vector<Volume> volumes = {},
                                              MainWindowSetup setup = {}) {
  setup.drives = [volumes] { return volumes; };
  setup.recallFolders = [] { return std::vector<std::string>{}; };
  setup.keepFolders = [](const std::vector<std::string>&) {};
  if (!setup.recallProtectedFolders) {
    setup.recallProtectedFolders = [] { return std::vector<std::string>{}; };
  }
  if (!setup.keepProtectedFolders) {
    setup.keepProtectedFolders = [](const std::vector<std::string>&) {};
  }
  if (!setup.recallCleanup) setup.recallCleanup = [](bool) { return RememberedCleanup{}; };
  if (!setup.rememberCleanup) setup.rememberCleanup = [](bool, const RememberedCleanup&) {};
  if (!setup.recallOption) setup.recallOption = [](std::string_view, bool) { return false; };
  if (!setup.keepOption) setup.keepOption = [](std::string_view, bool) {};
  if (!setup.recallRule) setup.recallRule = [] { return RememberedRule{}; };
  if (!setup.rememberRule) setup.rememberRule = [](const RememberedRule&) {};
  auto window = std::make_unique<MainWindow>(std::move(setup));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

// The window's parts and those of its result views, under one name.
struct WindowParts : MainWindow::Parts, FilesView::Parts, FoldersView::Parts {};

inline WindowParts AllParts(const MainWindow& window) {
  return {window.parts(), window.Files().parts(), window.Folders().parts()};
}

// The texts of one column of a result list, from the top down.
inline QStringList ColumnTexts(const QTableView& list, int column) {
  QStringList texts;
  for (int row = 0; row < list.model()->rowCount(); ++row) {
    texts << list.model()->index(row, column).data().toString();
  }
  return texts;
}

// Starts a run and waits until the window has wound it up.
inline bool ScanAndWait(MainWindow& window, int timeoutMs = 20000) {
  QSignalSpy ended(&window, &MainWindow::RunEnded);
  window.StartScanning();
  return ended.wait(timeoutMs);
}

// Runs `action` on the next modal window of type T once it is shown, from inside its modal loop.
// Returns a flag that tells whether the action has run. It waits 20 seconds at most, so that a
// window that never came cannot be mistaken for one of a later test.
template <typename T>
std::shared_ptr<bool> WhenModalAppears(std::function<void(T&)> action) {
  auto done = std::make_shared<bool>(false);
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  QElapsedTimer waited;
  waited.start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, done, waited, action = std::move(action)] {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    const bool shown = window != nullptr && window->isVisible();
    if (!shown && !waited.hasExpired(20000)) return;
    poll->stop();
    poll->deleteLater();
    if (!shown) return;
    *done = true;
    action(*window);
  });
  poll->start();
  return done;
}

// Points the desktop's trash somewhere else for as long as it lives.
class DataHome {
 public:
  explicit DataHome(const QString& path) : before_(qgetenv("XDG_DATA_HOME")) {
    had_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path));
  }
  ~DataHome() {
    if (had_) {
      qputenv("XDG_DATA_HOME", before_);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

 private:
  QByteArray before_;
  bool had_ = false;
};

// Lets the reminder count down, tick by tick, and leaves it through its button.
inline void CountDownAndClose(DonationReminder& reminder) {
  for (int tick = 0; tick < DonationReminder::kCountdownSeconds; ++tick) reminder.CountDown();
  QTest::mouseClick(reminder.parts().closeButton, Qt::LeftButton);
}

}  // namespace corvane::testing
