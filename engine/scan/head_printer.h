#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/index/string_arena.h"
#include "engine/platform/read_only_file.h"
#include "engine/scan/accepted_file_queue.h"
#include "engine/scan/content_compare.h"

namespace corvane {

// Under the any-name rule nearly every file whose size was met before is read for the print of
// its first block, and most files are small. Printing the files of one block here, on a thread
// between the walk and the grouping, spreads the reading over two threads: the grouping then
// opens only the files that print like another.
class HeadPrinter {
 public:
  explicit HeadPrinter(const std::atomic<bool>& stop);

  // Where the prints read go, and where the bytes and the files read are counted; none when
  // null. A file printed here is marked as read, so that the grouping does not count it again.
  void RecordPrintsIn(PrintSink* sink) { sink_ = sink; }
  void CountBytesIn(std::atomic<std::int64_t>* counter) { bytesRead_ = counter; }
  void CountFilesIn(std::atomic<std::int64_t>* counter) { filesRead_ = counter; }
  // Called on each batch before it is printed: gives files the prints the store kept for them.
  void RecallWith(std::function<void(std::vector<AcceptedFile>&)> recall) {
    recall_ = std::move(recall);
  }

  // Gives each file its print when a file of its size, at most one block, was met before in
  // walk order. The files of one folder are read by inode number: on a disk with moving heads,
  // near numbers lie near each other, and the order of the prints changes nothing else.
  void PrintBatch(std::vector<AcceptedFile>& batch);
  // Passes every file from the walker's queue on to the grouping's, printed where worth it, and
  // closes the grouping's queue once the walker's is closed and empty.
  void Relay(AcceptedFileQueue& walked, AcceptedFileQueue& printed);

 private:
  bool WorthPrinting(const AcceptedFile& file);
  void Print(AcceptedFile& file);
  void ReadInInodeOrder(std::vector<AcceptedFile>& batch);

  const std::atomic<bool>& stop_;
  std::vector<bool> sizesMet_;  // by size, up to one block
  ArenaString folderKey_;
  platform::FolderToRead folder_;
  std::unique_ptr<std::byte[]> buffer_;
  std::vector<std::uint32_t> toRead_;  // positions in the batch
  std::vector<LearntFile> learnt_;     // in this batch, handed over at its end
  PrintSink* sink_ = nullptr;
  std::atomic<std::int64_t>* bytesRead_ = nullptr;
  std::atomic<std::int64_t>* filesRead_ = nullptr;
  std::function<void(std::vector<AcceptedFile>&)> recall_;
};

}  // namespace corvane
