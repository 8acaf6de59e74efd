#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scan/accepted_file_queue.h"
#include "engine/scan/content_compare.h"
#include "engine/store/print_store.h"

namespace corvane {

// One run's use of the print store: it gives the files the walk meets the prints kept for them,
// keeps what the run reads, and afterwards forgets the files the run no longer found.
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
  // they were kept with. On one thread, in walk order.
  void Recall(std::vector<AcceptedFile>& batch);
  void Learnt(std::span<const LearntFile> files) override;
  // After a run that met every folder below its roots it could: forgets the files and folders
  // remembered there when it started that it did not meet. Then writes what is pending.
  void Finish(bool everyFolderRead);

 private:
  struct Folder {
    std::vector<StoredFile> files;  // by name
    std::vector<bool> met;
  };

  Folder& FolderOf(std::string_view path);
  bool WorthKeeping(const LearntFile& file) const;
  void Recall(Folder& folder, std::string_view path, AcceptedFile& file);

  PrintStore& store_;
  std::atomic<std::int64_t>& reused_;
  FileTime settled_;                        // files last changed before this are settled
  std::unordered_set<std::string> stored_;  // the folders below the roots the store holds
  std::unordered_map<std::string, Folder> folders_;
  std::string lastPath_;
  Folder* last_ = nullptr;
};

}  // namespace corvane
