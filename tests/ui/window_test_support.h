#pragma once

// Builds small file trees in a temporary folder and main windows that scan them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ui/Unit1.h"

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

inline TMyDrives Volume(std::string mountPoint, std::string label = {}) {
  return {std::move(mountPoint), std::move(label), "ext4"};
}

// A shown main window over the given volumes, with the program's own version strings.
inline std::unique_ptr<TForm1> MakeWindow(std::vector<TMyDrives> volumes = {}) {
  FormSetup setup;
  setup.drives = [volumes] { return volumes; };
  auto window = std::make_unique<TForm1>(std::move(setup));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

// Starts a run and waits until the window has wound it up.
inline bool ScanAndWait(TForm1& window, int timeoutMs = 20000) {
  QSignalSpy ended(&window, &TForm1::RunEnded);
  window.StartScanning();
  return ended.wait(timeoutMs);
}

}  // namespace corvane::testing
