/*
 * Runs ScanEngine::Run on a std::jthread and passes its progress and its end back as signals
 * queued to this object's thread. Start joins any earlier worker first, so runs never overlap. The
 * destructor asks the engine to stop before joining.
 */
#include "ui/background_scan.h"

#include <utility>

namespace corvane {

BackgroundScan::BackgroundScan(ScanEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {}

BackgroundScan::~BackgroundScan() {
  if (worker_.joinable()) {
    engine_.StopScanning();
    worker_.join();
  }
}

void BackgroundScan::Start(std::vector<std::string> roots, const ScanOptions& options) {
  Wait();
  worker_ = std::jthread([this, roots = std::move(roots), options] {
    ScanHooks hooks;
    hooks.showProgress = [this](const ScanProgress& progress) {
      // `progress` is copied into the queued call, because the reference does not outlive the
      // hook.
      QMetaObject::invokeMethod(
          this, [this, progress] { emit Progress(progress.filesScanned, progress.filesFound); },
          Qt::QueuedConnection);
    };
    engine_.Run(roots, options, hooks);
    QMetaObject::invokeMethod(
        this, [this] { emit Finished(); }, Qt::QueuedConnection);
  });
}

void BackgroundScan::Wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace corvane
