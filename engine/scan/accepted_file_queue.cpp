/*
 * Push fills the walker's own vector without the lock, and Flush moves it in as one batch, at 256
 * files or when called, waiting while eight batches are pending. Close flushes the rest and marks
 * the queue closed, so Pop returns false once it is drained.
 */
#include "engine/scan/accepted_file_queue.h"

#include <utility>

namespace corvane {

void AcceptedFileQueue::Push(const AcceptedFile& file) {
  filling_.push_back(file);
  if (filling_.size() >= kBatchSize) {
    Flush();
  }
}

void AcceptedFileQueue::Flush() {
  if (filling_.empty()) {
    return;
  }
  std::unique_lock lock(mutex_);
  // Pop's notify wakes a walker waiting here.
  changed_.wait(lock, [&] { return batches_.size() < kMaxBatches; });
  batches_.push_back(std::exchange(filling_, {}));
  filling_.reserve(kBatchSize);
  changed_.notify_all();
}

void AcceptedFileQueue::Close() {
  Flush();
  const std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool AcceptedFileQueue::Pop(std::vector<AcceptedFile>& batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !batches_.empty() || closed_; });
  if (batches_.empty()) {
    return false;
  }
  batch = std::move(batches_.front());
  batches_.pop_front();
  changed_.notify_all();
  return true;
}

}  // namespace corvane
