#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/index/duplicate_index.h"
#include "engine/pictures/similar_pictures.h"
#include "engine/scan/scan_options.h"
#include "engine/scan/scan_state.h"

namespace corvane {

class AcceptedFileQueue;
class PicturePass;
class PictureDecoder;
class PrintStore;
class RememberedPrints;

// The duplicate search as one object: the index and the state of the scan that fills it.
// A run may be driven on any thread; StopScanning may be called from any other. Between runs the
// index belongs to whoever owns the engine.
class ScanEngine {
 public:
  DuplicateIndex& Groups() { return index_; }
  const DuplicateIndex& Groups() const { return index_; }

  bool Scanning() const { return state_.scanning.load(); }
  bool StopRequested() const { return state_.stopRequested.load(); }
  std::int32_t FilesScanned() const { return state_.filesScanned.load(); }
  // The folders (roots among them) that the last run could not open or list, and the files it
  // could not read to compare them; their copies may be missing from the groups. Read it between
  // runs.
  UnreadSummary Unread() const { return state_.unread.Summary(); }
  // Read it between runs; during a run the progress hook carries it.
  std::int32_t FilesFound() const { return index_.FilesFound(); }
  // What the last run learnt of its folders, for FindFolderCopies; it names folders by the
  // index's strings, so it holds while the groups do. Read it between runs.
  const ScannedFolders& Folders() const { return state_.folders; }
  std::uint32_t LastProgress() const { return state_.lastProgress; }
  // The bytes of files the run read to compare them, the files it read (each once however often
  // it was read), and the files whose prints it took from the print store. May be read on any
  // thread.
  std::int64_t BytesRead() const { return state_.bytesRead.load(); }
  std::int64_t FilesRead() const { return state_.filesRead.load(); }
  std::int64_t PrintsReused() const { return state_.printsReused.load(); }

  // The groups of pictures that look alike, from the last run with ScanOptions::similarPictures;
  // read them between runs. The pictures met, decoded and taken from the print store by it.
  const std::vector<SimilarPictureGroup>& PictureGroups() const { return pictureGroups_; }
  std::vector<SimilarPictureGroup>& PictureGroups() { return pictureGroups_; }
  std::int64_t PicturesMet() const { return picturesMet_; }
  std::int64_t PicturesDecoded() const { return picturesDecoded_; }
  std::int64_t PicturesFromStore() const { return picturesFromStore_; }
  // What decodes pictures for ScanOptions::similarPictures; without one no picture is grouped.
  // The engine does not own it. Set between runs.
  void UsePictureDecoder(PictureDecoder* decoder) { decoder_ = decoder; }

  // The print store the runs take prints from and keep them in; none when null. The engine does
  // not own it. Set between runs.
  void UsePrintStore(PrintStore* store) { store_ = store; }
  // Whether a run returns before the store has written what the run handed it last, so that its
  // results can be shown meanwhile; whoever owns the store then waits for the write (closing the
  // store does). Set between runs.
  void WriteStoreBehind(bool behind) { writeStoreBehind_ = behind; }

  // Marks a run as started: stop flag cleared, index emptied, counters zeroed. A front end that
  // runs the scan on another thread calls this first on its own, so that no Stop is lost.
  void BeginRun(const ScanHooks& hooks = {});
  // Walks each root in order (beginning the run unless BeginRun came first), stops between roots
  // when asked to, shows the final counts and prunes the index.
  void Run(const std::vector<std::string>& roots, const ScanOptions& options,
           const ScanHooks& hooks = {});
  void StopScanning() { state_.stopRequested.store(true); }

 private:
  void GroupAccepted(AcceptedFileQueue& accepted, RememberedPrints* recall, PicturePass* pictures);

  DuplicateIndex index_;
  ScanState state_;
  PrintStore* store_ = nullptr;
  bool writeStoreBehind_ = false;
  PictureDecoder* decoder_ = nullptr;
  std::vector<SimilarPictureGroup> pictureGroups_;
  std::int64_t picturesMet_ = 0;
  std::int64_t picturesDecoded_ = 0;
  std::int64_t picturesFromStore_ = 0;
};

}  // namespace corvane
