#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scan/accepted_file_queue.h"
#include "engine/scan/content_compare.h"
#include "engine/store/print_store.h"

namespace corvane {

// One run's use of the print store: it gives the files the walk meets the prints kept for them,
// keeps what the run reads, and afterwards forgets the files the run no longer found.
//
// Its memory does not grow with the files remembered: a folder's rows are read when the walk
// reaches the folder and dropped when the walk has left it, keeping only the names it did not
// meet there; the folders the store holds are known by an eight-byte hash of their paths.
class RememberedPrints : public PrintSink {
 public:
  // Below this size a file is read again rather than remembered: its row would cost more than
  // its reading (see bench/print_store_bench.py).
  static constexpr std::int64_t kSmallestRemembered = 1;
  // A file written again within its file system's time step keeps its size and times: a print
  // read while the file's last change was that recent may not be its content by the next scan,
  // so it is not kept, and the next scan reads the file again. Vfat's two seconds are the
  // coarsest step met; the third covers the kernel's coarse clock, which stamps files late.
  static constexpr std::int64_t kSettledSeconds = 3;

  // `roots` are the folders the run walks, as it walks them: only folders below them that the
  // store holds are asked for. Made before the run reads any file.
  RememberedPrints(PrintStore& store, std::atomic<std::int64_t>& reused,
                   const std::vector<std::string>& roots);

  // Gives each file of the batch the prints kept for it, where its identity is still the one
  // they were kept with. On one thread, in walk order: the walk goes depth first, so a folder
  // not on the way down to the folder of the file met is done with.
  void Recall(std::vector<AcceptedFile>& batch);
  void Learnt(std::span<const LearntFile> files) override;
  // After a run that met every folder below its roots it could: forgets the files and folders
  // remembered there when it started that it did not meet. What is pending is then the store's
  // to write.
  void Finish(bool everyFolderRead);

 private:
  // A folder the walk is in or below, with the files the store keeps of it, by name.
  struct OpenFolder {
    std::string path;
    std::vector<StoredFile> files;
    std::vector<bool> met;
  };

  OpenFolder& FolderOf(std::string_view path);
  // Sets aside the names of `folder` that the walk did not meet, then drops its rows.
  void Close(OpenFolder& folder);
  // The entry of a folder the store held when the run began; none when it held none.
  std::vector<std::uint64_t>::const_iterator StoredEntry(std::string_view path) const;
  bool WorthKeeping(const LearntFile& file) const;
  void Recall(OpenFolder& folder, std::string_view path, AcceptedFile& file);

  PrintStore& store_;
  std::atomic<std::int64_t>& reused_;
  FileTime settled_;  // files last changed before this are settled
  std::vector<std::string> roots_;
  // Hashes of the paths of the folders below the roots the store held, sorted, and whether the
  // walk reached each. Two paths of one hash only cost reading again: the first met is recalled.
  std::vector<std::uint64_t> stored_;
  std::vector<bool> storedMet_;
  std::vector<OpenFolder> open_;  // outermost first
  // Files remembered that the walk did not meet in their folders, by folder path and name.
  std::vector<std::pair<std::string, std::string>> unmet_;
  std::vector<std::uint64_t> metAgain_;  // hashes of folders the walk came back to
};

}  // namespace corvane
