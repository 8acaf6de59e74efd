#include "engine/content_compare.h"

#include <cstring>

#include "engine/platform/file_system.h"

namespace corvane {

ContentComparer::ContentComparer()
    : bufferA_(std::make_unique<std::byte[]>(kBlockSize)),
      bufferB_(std::make_unique<std::byte[]>(kBlockSize)) {}

CompareResult ContentComparer::Compare(const FileToCompare& a, const FileToCompare& b,
                                       const std::atomic<bool>* stop) {
  auto fileA = platform::ReadOnlyFile::OpenExpected(a.path, a.identity);
  if (!fileA.IsOpen()) return CompareResult::Different;
  auto fileB = platform::ReadOnlyFile::OpenExpected(b.path, b.identity);
  if (!fileB.IsOpen()) return CompareResult::Different;

  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      return CompareResult::Stopped;
    }
    const std::int64_t countA = fileA.Read(bufferA_.get(), kBlockSize);
    const std::int64_t countB = fileB.Read(bufferB_.get(), kBlockSize);
    // A file that changed its size since the listing is not a copy.
    if (countA < 0 || countB < 0 || countA != countB) {
      return CompareResult::Different;
    }
    if (std::memcmp(bufferA_.get(), bufferB_.get(), static_cast<std::size_t>(countA)) != 0) {
      return CompareResult::Different;
    }
    if (countA < static_cast<std::int64_t>(kBlockSize)) {
      return CompareResult::Identical;
    }
  }
}

bool IsIdentical(const std::string& pathA, const std::string& pathB) {
  platform::NodeStatus statusA;
  platform::NodeStatus statusB;
  if (!platform::StatPath(pathA, statusA) || !platform::StatPath(pathB, statusB)) {
    return false;
  }
  const FileToCompare a{pathA, statusA.identity};
  const FileToCompare b{pathB, statusB.identity};
  ContentComparer comparer;
  return comparer.Compare(a, b) == CompareResult::Identical;
}

}  // namespace corvane
