/*
 * Drives one duplicate scan. The caller's thread walks the roots and queues accepted files, and a
 * grouping thread adds them to the index. Under the any-name rule, a printing thread sits between
 * the two queues. Prints kept in a usable store are recalled per batch, and picture candidates
 * gathered while grouping are compared only after every thread has joined. Then vanished roots are
 * counted as unread, the store learns whether the run was complete, and the index is pruned.
 */
#include "engine/scan/scan_engine.h"

#include <optional>
#include <thread>

#include "engine/pictures/picture_names.h"
#include "engine/pictures/picture_pass.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_check.h"
#include "engine/platform/path.h"
#include "engine/platform/tick_count.h"
#include "engine/scan/accepted_file_queue.h"
#include "engine/scan/folder_walker.h"
#include "engine/scan/head_printer.h"
#include "engine/store/print_store.h"
#include "engine/store/remembered_pictures.h"
#include "engine/store/remembered_prints.h"

namespace corvane {
namespace {

ScanProgress Snapshot(const ScanState& state, const DuplicateIndex& index) {
  return {state.filesScanned.load(), index.FilesFound()};
}

// The grouping reads files by their paths: below a root moved away or replaced during the run it
// found nothing, and the groups may lack those copies.
void NoteRootsGone(const std::vector<FolderWalker::WalkedRoot>& roots, UnreadItems& unread) {
  // A root that no longer stats, or stats as another device or inode than the walk recorded,
  // counts as one unread folder.
  for (const FolderWalker::WalkedRoot& root : roots) {
    platform::NodeStatus now;
    if (!platform::StatPath(root.path, now) || now.identity.device != root.device ||
        now.identity.inode != root.inode) {
      unread.AddFolder(root.path, std::make_error_code(std::errc::no_such_file_or_directory));
    }
  }
}

}  // namespace

void ScanEngine::GroupAccepted(AcceptedFileQueue& accepted, RememberedPrints* recall,
                               PicturePass* pictures) {
  std::vector<AcceptedFile> batch;
  // DoneAdding runs only once Pop stops yielding batches, after every accepted file has reached
  // AddEntry.
  while (accepted.Pop(batch)) {
    if (recall != nullptr) recall->Recall(batch);
    for (const AcceptedFile& file : batch) {
      if (pictures != nullptr && LooksLikePicture(file.name.View())) {
        pictures->Add(file.folder.View(), file.name.View(), file.facts.identity);
      }
      // AddEntry's result is credited to the file's folder, which Folders() later serves to
      // FindFolderCopies.
      state_.folders.CountFile(
          file.folder, index_.AddEntry(file.name, file.folder, file.facts, &state_.stopRequested));
    }
  }
  index_.DoneAdding();
}

void ScanEngine::BeginRun(const ScanHooks& hooks) {
  state_.scanning.store(true);
  // Because scanning is already true, a Run that follows skips BeginRun, so a Stop sent in between
  // is not cleared.
  state_.stopRequested.store(false);
  index_.ClearGroups();
  state_.filesScanned.store(0);
  state_.bytesRead.store(0);
  state_.filesRead.store(0);
  state_.printsReused.store(0);
  state_.unread.Clear();
  state_.folders.Clear();
  pictureGroups_.clear();
  picturesMet_ = 0;
  picturesDecoded_ = 0;
  picturesFromStore_ = 0;
  index_.NoteUnreadIn(&state_.unread);
  state_.lastProgress = hooks.tickCount ? hooks.tickCount() : platform::GetTickCount();
}

void ScanEngine::Run(const std::vector<std::string>& roots, const ScanOptions& options,
                     const ScanHooks& hooks) {
  if (!state_.scanning.load()) {
    BeginRun(hooks);
  }
  if (hooks.showProgress) hooks.showProgress(Snapshot(state_, index_));
  index_.UseAnyName(options.anyName, options.includeEmpty);
  index_.CountBytesIn(&state_.bytesRead);
  index_.CountFilesIn(&state_.filesRead);
  std::optional<RememberedPrints> remembered;
  std::optional<PicturePass> pictures;
  std::optional<RememberedPictures> rememberedPictures;
  // Both the option and a decoder are needed; without a decoder similarPictures has no effect.
  if (options.similarPictures && decoder_ != nullptr) {
    pictures.emplace(*decoder_, state_.stopRequested, state_.unread);
  }
  if (store_ != nullptr && store_->Usable()) {
    std::vector<std::string> walkedAs;
    walkedAs.reserve(roots.size());
    for (const std::string& root : roots) {
      walkedAs.push_back(platform::PathWithoutLinks(ScanRootOf(root)));
    }
    remembered.emplace(*store_, state_.printsReused, walkedAs);
    if (pictures) rememberedPictures.emplace(*store_, walkedAs);
  }
  RememberedPrints* const recall = remembered ? &*remembered : nullptr;
  index_.RecordPrintsIn(recall);

  // The walk runs here; the grouping, with its reading of file contents, on a thread of its own.
  // Under the any-name rule a third thread prints small files on their way to the grouping; the
  // thread after the walk takes the prints kept in the store.
  AcceptedFileQueue accepted;
  AcceptedFileQueue printed;
  // Under any-name the printer has already recalled each batch, so the grouping gets no recall of
  // its own.
  std::jthread grouping([&] {
    GroupAccepted(options.anyName ? printed : accepted, options.anyName ? nullptr : recall,
                  pictures ? &*pictures : nullptr);
  });
  std::jthread printing;
  if (options.anyName) {
    // Captures by reference: accepted, printed and recall live in this frame, and both threads are
    // joined before Run returns.
    printing = std::jthread([&] {
      HeadPrinter printer(state_.stopRequested);
      printer.CountBytesIn(&state_.bytesRead);
      printer.CountFilesIn(&state_.filesRead);
      if (recall != nullptr) {
        printer.RecordPrintsIn(recall);
        printer.RecallWith([recall](std::vector<AcceptedFile>& batch) { recall->Recall(batch); });
      }
      printer.Relay(accepted, printed);
    });
  }
  std::vector<FolderWalker::WalkedRoot> walked;
  {
    // Closes accepted when the block ends, on a stop or a throw too, so the consumers' loops can
    // end before the joins.
    const CloseOnExit closeQueue{accepted};
    FolderWalker walker(index_.Strings(), index_.FilesFoundCounter(), accepted, state_, options,
                        hooks);
    for (const std::string& root : roots) {
      walker.RecursiveScan(platform::PathWithoutLinks(ScanRootOf(root)));
      if (state_.stopRequested.load()) {
        break;
      }
    }
    walked = walker.TakeWalkedRoots();
  }
  // The printer joins first: it closes printed, which the grouping waits on.
  if (printing.joinable()) printing.join();
  grouping.join();
  NoteRootsGone(walked, state_.unread);
  // Detached before remembered is destroyed at the end of Run.
  index_.RecordPrintsIn(nullptr);
  if (remembered) {
    // True only for a complete run: no stop and no unread folder, vanished roots included; unread
    // files do not block it.
    remembered->Finish(!state_.stopRequested.load() && state_.unread.Summary().folders == 0);
    if (!writeStoreBehind_) store_->Flush();
  }
  if (pictures) {
    // After the exact search: the two would share the disk, and most pictures are never read
    // by it (a picture with no same-sized twin is never opened).
    RememberedPictures* const recallPictures = rememberedPictures ? &*rememberedPictures : nullptr;
    // On a stop no groups are made, since BeginRun cleared them, but the counts below are still
    // taken.
    if (!state_.stopRequested.load())
      pictureGroups_ = pictures->Run(options.likeness, recallPictures);
    picturesMet_ = static_cast<std::int64_t>(pictures->Count());
    picturesDecoded_ = pictures->Decoded();
    picturesFromStore_ = pictures->FromStore();
    if (recallPictures != nullptr) {
      recallPictures->Finish(!state_.stopRequested.load() && state_.unread.Summary().folders == 0);
    }
  }

  if (hooks.showProgress) hooks.showProgress(Snapshot(state_, index_));
  index_.PruneGroups();
  state_.scanning.store(false);
}

}  // namespace corvane
