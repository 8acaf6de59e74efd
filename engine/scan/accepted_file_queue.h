#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/index/duplicate_index.h"
#include "engine/index/string_arena.h"

namespace corvane {

// A file the walker accepted, on its way to the index.
struct AcceptedFile {
  ArenaString name;
  ArenaString folder;
  FileFacts facts;
};

// Carries accepted files, in walk order, from the walker's thread to the thread that groups them,
// in batches so that the two meet rarely. Bounded: the walker waits when it is far ahead.
class AcceptedFileQueue {
 public:
  static constexpr std::size_t kBatchSize = 256;
  static constexpr std::size_t kMaxBatches = 8;

  // Walker side.
  void Push(const AcceptedFile& file);
  void Flush();
  void Close();

  // Grouping side: waits for the next batch; false once the walker closed the queue and every
  // batch was taken.
  bool Pop(std::vector<AcceptedFile>& batch);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<AcceptedFile>> batches_;
  bool closed_ = false;
  std::vector<AcceptedFile> filling_;  // the walker's own, outside the lock
};

// Closes the queue however its filler leaves, so that the thread taking from it ends.
struct CloseOnExit {
  AcceptedFileQueue& queue;
  ~CloseOnExit() { queue.Close(); }
};

}  // namespace corvane
