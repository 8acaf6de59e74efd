#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/folders/folder_copies.h"
#include "engine/scan/scan_engine.h"

namespace corvane {

// Runs the engine's scan on a worker thread and reports back on the thread that owns this object:
// the progress counters while the walk goes on, then the end of the run. Between Start and
// Finished the worker alone touches the engine's index. The print store is opened on the worker
// too, for the one run, since opening it may wait on another scan's write, and closed there
// after Finished, once its last write is done.
class BackgroundScan : public QObject {
  Q_OBJECT
 public:
  explicit BackgroundScan(ScanEngine& engine, QObject* parent = nullptr);
  // Stops a run still going and waits for the worker.
  ~BackgroundScan() override;

  // The engine's BeginRun must have been called on this thread first. With `rememberPrints`, the
  // run takes prints from the print store and keeps what it reads there.
  void Start(std::vector<std::string> roots, const ScanOptions& options, bool rememberPrints);
  // Waits until the worker has returned, the print store's last write done; Finished may
  // arrive before.
  void Wait();
  // The sets of folders that are copies, found on the worker once the run's groups stood, the
  // most bytes to free first; call it once Finished has arrived.
  std::vector<FolderCopySet> TakeFolderSets() { return std::move(folderSets_); }

 signals:
  void Progress(int filesScanned, int filesFound);
  // The print store could not be used; the run goes on without it.
  void StoreWarning(const QString& warning);
  void Finished();

 private:
  ScanEngine& engine_;
  std::vector<FolderCopySet> folderSets_;
  std::jthread worker_;
};

}  // namespace corvane
