#include "engine/scan/head_printer.h"

#include <algorithm>
#include <string>

#include "engine/scan/content_compare.h"

namespace corvane {
namespace {

constexpr auto kOneBlock = static_cast<std::int64_t>(ContentComparer::kBlockSize);

}  // namespace

HeadPrinter::HeadPrinter(const std::atomic<bool>& stop)
    : stop_(stop),
      sizesMet_(static_cast<std::size_t>(kOneBlock) + 1),
      buffer_(std::make_unique_for_overwrite<std::byte[]>(ContentComparer::kBlockSize)) {}

// The first file of a size is never read, so it is not printed either. Empty files are left to
// the grouping, which reads nothing for them.
bool HeadPrinter::WorthPrinting(const AcceptedFile& file) {
  const std::int64_t size = file.facts.identity.size;
  if (size <= 0 || size > kOneBlock) return false;
  const auto slot = static_cast<std::size_t>(size);
  if (!sizesMet_[slot]) {
    sizesMet_[slot] = true;
    return false;
  }
  return !file.facts.headPrint;  // a print from the store needs no reading
}

void HeadPrinter::Print(AcceptedFile& file) {
  if (file.folder != folderKey_) {
    folder_ = platform::FolderToRead(std::string(file.folder.View()));
    folderKey_ = file.folder;
  }
  const FilePrints prints = OneBlockPrints(folder_, file.name.View(), file.facts.identity,
                                           buffer_.get(), sink_ != nullptr, bytesRead_);
  file.facts.headPrint = prints.head;
  // Files printed here are never empty: a print means bytes were read.
  if (prints.head) {
    file.facts.readInRun = true;
    if (filesRead_ != nullptr) filesRead_->fetch_add(1, std::memory_order_relaxed);
  }
  if (sink_ != nullptr && prints.Any()) {
    learnt_.push_back({file.folder.View(), file.name.View(), file.facts.identity, prints});
  }
}

void HeadPrinter::PrintBatch(std::vector<AcceptedFile>& batch) {
  toRead_.clear();
  for (std::uint32_t i = 0; i < batch.size(); ++i) {
    if (WorthPrinting(batch[i])) toRead_.push_back(i);
  }
  ReadInInodeOrder(batch);
  if (!learnt_.empty()) {
    sink_->Learnt(learnt_);
    learnt_.clear();
  }
}

// The walk meets a folder's files in runs, between its subfolders; each run is read by inode.
void HeadPrinter::ReadInInodeOrder(std::vector<AcceptedFile>& batch) {
  const auto inodeOf = [&](std::uint32_t i) { return batch[i].facts.identity.inode; };
  for (auto run = toRead_.begin(); run != toRead_.end();) {
    const ArenaString folder = batch[*run].folder;
    const auto runEnd = std::find_if(run, toRead_.end(),
                                     [&](std::uint32_t i) { return batch[i].folder != folder; });
    std::sort(run, runEnd,
              [&](std::uint32_t a, std::uint32_t b) { return inodeOf(a) < inodeOf(b); });
    for (; run != runEnd; ++run) {
      if (stop_.load(std::memory_order_relaxed)) return;
      Print(batch[*run]);
    }
  }
}

void HeadPrinter::Relay(AcceptedFileQueue& walked, AcceptedFileQueue& printed) {
  const CloseOnExit closePrinted{printed};
  std::vector<AcceptedFile> batch;
  while (walked.Pop(batch)) {
    if (recall_) recall_(batch);
    PrintBatch(batch);
    for (const AcceptedFile& file : batch) printed.Push(file);
    printed.Flush();
  }
  folder_ = {};
}

}  // namespace corvane
