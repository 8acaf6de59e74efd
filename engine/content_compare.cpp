/*
 * Compares files by content and holds one candidate open across several comparisons.
 * BeginCandidate names the candidate, the first CompareWith opens it and reads and hashes its
 * first block, and later calls reuse that block and print until EndCandidate closes the file. Each
 * comparison rejects early on a differing print or first block, then walks the remaining blocks of
 * both files in step. IsIdentical runs this once for two paths.
 */
#include "engine/content_compare.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace corvane {
namespace {

Fingerprint PrintOf(const std::byte* data, std::int64_t size) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
}

bool SameBytes(const std::byte* a, const std::byte* b, std::int64_t size) {
  return std::memcmp(a, b, static_cast<std::size_t>(size)) == 0;
}

}  // namespace

ContentComparer::ContentComparer()
    : firstBuffer_(std::make_unique<std::byte[]>(kBlockSize)),
      candidateBuffer_(std::make_unique<std::byte[]>(kBlockSize)),
      candidateHead_(std::make_unique<std::byte[]>(kBlockSize)) {}

void ContentComparer::BeginCandidate(const FileToCompare& candidate,
                                     const std::atomic<bool>* stop) {
  candidate_ = &candidate;
  stop_ = stop;
  // Reset so the next CompareWith loads this candidate afresh instead of reusing the previous
  // candidate's head.
  candidateLoaded_ = false;
  candidateUsable_ = false;
}

void ContentComparer::EndCandidate() {
  candidateFile_ = {};
  candidate_ = nullptr;
}

bool ContentComparer::LoadCandidate() {
  // Runs once per candidate. A failed open or read is remembered too, so every later comparison of
  // the same candidate answers Different without reading again.
  if (!candidateLoaded_) {
    candidateLoaded_ = true;
    candidateFile_ = platform::ReadOnlyFile::OpenExpected(candidate_->path, candidate_->identity);
    // -1 stands in for an unopened file, so a failed open and a failed read both make the
    // candidate unusable.
    candidateHeadSize_ =
        candidateFile_.IsOpen() ? candidateFile_.ReadAt(0, candidateHead_.get(), kBlockSize) : -1;
    candidateUsable_ = candidateHeadSize_ >= 0;
    if (candidateUsable_) {
      candidatePrint_ = PrintOf(candidateHead_.get(), candidateHeadSize_);
    }
  }
  return candidateUsable_;
}

CompareResult ContentComparer::CompareWith(const FileToCompare& first,
                                           std::optional<Fingerprint>& firstPrint) {
  if (!LoadCandidate()) return CompareResult::Different;
  // Only a known print can reject early; an unknown print is computed below from the block just
  // read.
  if (firstPrint && *firstPrint != candidatePrint_) return CompareResult::Different;

  auto firstFile = platform::ReadOnlyFile::OpenExpected(first.path, first.identity);
  if (!firstFile.IsOpen()) return CompareResult::Different;
  std::int64_t count = firstFile.ReadAt(0, firstBuffer_.get(), kBlockSize);
  if (count < 0) return CompareResult::Different;
  if (!firstPrint) firstPrint = PrintOf(firstBuffer_.get(), count);
  // A file that changed its size since the listing is not a copy.
  if (count != candidateHeadSize_ || !SameBytes(firstBuffer_.get(), candidateHead_.get(), count)) {
    return CompareResult::Different;
  }
  // The walk goes on only while the last read filled a whole block. For example, a 150,000-byte
  // file reads 65,536 bytes at offsets 0 and 65,536, then 18,928 bytes at 131,072, which ends the
  // loop.
  for (std::int64_t offset = count; count == static_cast<std::int64_t>(kBlockSize);
       offset += count) {
    if (StopRequested()) return CompareResult::Stopped;
    count = firstFile.ReadAt(offset, firstBuffer_.get(), kBlockSize);
    const std::int64_t candidateCount =
        candidateFile_.ReadAt(offset, candidateBuffer_.get(), kBlockSize);
    // Counts must match, so a file that ends before the other compares as different.
    if (count < 0 || count != candidateCount ||
        !SameBytes(firstBuffer_.get(), candidateBuffer_.get(), count)) {
      return CompareResult::Different;
    }
  }
  return CompareResult::Identical;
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
  // b is the candidate and a the first copy. No stop flag is passed, so the comparison never
  // answers Stopped.
  comparer.BeginCandidate(b);
  std::optional<Fingerprint> print;
  const bool identical = comparer.CompareWith(a, print) == CompareResult::Identical;
  comparer.EndCandidate();
  return identical;
}

}  // namespace corvane
