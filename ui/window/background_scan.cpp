#include "ui/window/background_scan.h"

#include <memory>
#include <utility>

#include "engine/store/print_store.h"
#include "ui/folders/folder_set_list_model.h"
#include "ui/widgets/display_text.h"

namespace corvane {

BackgroundScan::BackgroundScan(ScanEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {}

BackgroundScan::~BackgroundScan() {
  if (worker_.joinable()) {
    engine_.StopScanning();
    worker_.join();
  }
}

void BackgroundScan::Start(std::vector<std::string> roots, const ScanOptions& options,
                           bool rememberPrints) {
  Wait();
  worker_ = std::jthread([this, roots = std::move(roots), options, rememberPrints] {
    std::unique_ptr<PrintStore> store;
    if (rememberPrints) {
      store = PrintStore::OpenDefault([this](const std::string& warning) {
        QMetaObject::invokeMethod(
            this, [this, text = DisplayText(warning)] { emit StoreWarning(text); },
            Qt::QueuedConnection);
      });
    }
    engine_.UsePrintStore(store.get());
    engine_.WriteStoreBehind(store != nullptr);
    ScanHooks hooks;
    hooks.showProgress = [this](const ScanProgress& progress) {
      QMetaObject::invokeMethod(
          this, [this, progress] { emit Progress(progress.filesScanned, progress.filesFound); },
          Qt::QueuedConnection);
    };
    engine_.Run(roots, options, hooks);
    engine_.UsePrintStore(nullptr);
    engine_.WriteStoreBehind(false);
    // A small share of the run's time, so it is done here rather than on the window's thread.
    // A stopped run has folders half walked, which could look like copies of smaller ones.
    folderSets_.clear();
    if (!engine_.StopRequested()) {
      folderSets_ = FolderSetsToShow(engine_.Groups(), engine_.Folders());
    }
    QMetaObject::invokeMethod(
        this, [this] { emit Finished(); }, Qt::QueuedConnection);
    // The results are shown while the store writes what the run learnt last; the next run and
    // the window's closing wait for the worker, and so for the write.
    store.reset();
  });
}

void BackgroundScan::Wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace corvane
