#include "engine/head_printer.h"

#include <string>

#include "engine/content_compare.h"

namespace corvane {
namespace {

constexpr auto kOneBlock = static_cast<std::int64_t>(ContentComparer::kBlockSize);

struct CloseOnExit {
  AcceptedFileQueue& queue;
  ~CloseOnExit() { queue.Close(); }
};

}  // namespace

HeadPrinter::HeadPrinter(const std::atomic<bool>& stop)
    : stop_(stop),
      sizesMet_(static_cast<std::size_t>(kOneBlock) + 1),
      buffer_(std::make_unique<std::byte[]>(ContentComparer::kBlockSize)) {}

// The first file of a size is never read, so it is not printed either. Empty files are left to
// the grouping, which reads nothing for them.
void HeadPrinter::Print(AcceptedFile& file) {
  const std::int64_t size = file.facts.identity.size;
  if (size <= 0 || size > kOneBlock) return;
  const auto slot = static_cast<std::size_t>(size);
  if (!sizesMet_[slot]) {
    sizesMet_[slot] = true;
    return;
  }
  if (stop_.load(std::memory_order_relaxed)) return;
  if (file.folder != folderKey_) {
    folder_ = platform::FolderToRead(std::string(file.folder.View()));
    folderKey_ = file.folder;
  }
  file.facts.headPrint =
      OneBlockPrint(folder_, file.name.View(), file.facts.identity, buffer_.get());
}

void HeadPrinter::Relay(AcceptedFileQueue& walked, AcceptedFileQueue& printed) {
  const CloseOnExit closePrinted{printed};
  std::vector<AcceptedFile> batch;
  while (walked.Pop(batch)) {
    for (AcceptedFile& file : batch) {
      Print(file);
      printed.Push(file);
    }
    printed.Flush();
  }
  folder_ = {};
}

}  // namespace corvane
