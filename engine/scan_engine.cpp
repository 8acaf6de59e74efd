/*
 * Runs a scan. The caller's thread walks each root and queues accepted files, while a grouping
 * thread adds them to the index. Under the any-name rule, a HeadPrinter thread relays between the
 * two queues. BeginRun resets the flags, the counters and the groups. Run then joins every thread
 * before it reports the final progress and prunes.
 */
#include "engine/scan_engine.h"

#include <thread>

#include "engine/accepted_file_queue.h"
#include "engine/folder_walker.h"
#include "engine/head_printer.h"
#include "engine/path.h"
#include "engine/platform/folder_check.h"
#include "engine/platform/tick_count.h"

namespace corvane {
namespace {

ScanProgress Snapshot(const ScanState& state, const DuplicateIndex& index) {
  return {state.filesScanned.load(), index.FilesFound()};
}

}  // namespace

void ScanEngine::GroupAccepted(AcceptedFileQueue& accepted) {
  std::vector<AcceptedFile> batch;
  // DoneAdding follows only once Pop stops yielding batches, so the index has every entry first.
  while (accepted.Pop(batch)) {
    for (const AcceptedFile& file : batch) {
      index_.AddEntry(file.name, file.folder, file.facts, &state_.stopRequested);
    }
  }
  index_.DoneAdding();
}

void ScanEngine::BeginRun(const ScanHooks& hooks) {
  state_.scanning.store(true);
  // Clearing stop here, with scanning already true, lets a front end begin early; Run then skips
  // BeginRun and keeps any Stop sent meanwhile.
  state_.stopRequested.store(false);
  index_.ClearGroups();
  state_.filesScanned.store(0);
  state_.foldersNotListed.store(0);
  state_.lastProgress = hooks.tickCount ? hooks.tickCount() : platform::GetTickCount();
}

void ScanEngine::Run(const std::vector<std::string>& roots, const ScanOptions& options,
                     const ScanHooks& hooks) {
  if (!state_.scanning.load()) {
    BeginRun(hooks);
  }
  if (hooks.showProgress) hooks.showProgress(Snapshot(state_, index_));
  index_.UseAnyName(options.anyName, options.includeEmpty);

  // The walk runs here; the grouping, with its reading of file contents, on a thread of its own.
  // Under the any-name rule a third thread prints small files on their way to the grouping.
  AcceptedFileQueue accepted;
  AcceptedFileQueue printed;
  // With anyName the grouping reads the printer's output queue, otherwise the walker's directly.
  std::jthread grouping([&] { GroupAccepted(options.anyName ? printed : accepted); });
  std::jthread printing;
  if (options.anyName) {
    // The printer is a temporary that lives as long as Relay, which closes printed when the
    // walker's queue ends.
    printing = std::jthread([&] { HeadPrinter(state_.stopRequested).Relay(accepted, printed); });
  }
  {
    // Closes accepted at block end, on a stop or a throw too, so the printer or grouping loop can
    // end.
    const CloseOnExit closeQueue{accepted};
    FolderWalker walker(index_.Strings(), index_.FilesFoundCounter(), accepted, state_, options,
                        hooks);
    for (const std::string& root : roots) {
      walker.RecursiveScan(platform::PathWithoutLinks(ScanRootOf(root)));
      if (state_.stopRequested.load()) {
        break;
      }
    }
  }
  // The printer joins first, as the grouping waits on the queue it closes.
  if (printing.joinable()) printing.join();
  grouping.join();

  if (hooks.showProgress) hooks.showProgress(Snapshot(state_, index_));
  // Pruning follows the joins, so no thread still adds entries to the index.
  index_.PruneGroups();
  state_.scanning.store(false);
}

}  // namespace corvane
