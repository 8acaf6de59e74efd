#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/file_identity.h"
#include "engine/platform/file_system.h"
#include "engine/platform/read_only_file.h"

namespace corvane {

enum class CompareResult { Identical, Different, Stopped };

// A file to compare: where it is and what the scan met there.
struct FileToCompare {
  std::string path;
  FileIdentity identity;
};

// A hash of a file's first block. Two files whose prints differ are different; equal prints
// still need the comparison byte by byte.
using Fingerprint = std::uint64_t;

// Compares one candidate file with the first copies of one or more groups, block by block. The
// candidate is opened and its first block read once however many groups it meets; the buffers
// live as long as the comparer, so a scan allocates them once.
class ContentComparer {
 public:
  static constexpr std::size_t kBlockSize = 65'536;

  ContentComparer();

  void BeginCandidate(const FileToCompare& candidate, const std::atomic<bool>* stop = nullptr);
  // A file that cannot be opened or read, or is no longer the file the scan met, compares as
  // different. The stop flag is read between blocks: a file of one block is always compared to
  // its end, so that the files already walked when a stop comes are still grouped. `firstPrint` is the other file's print
  // when known, and is filled in once its first block has been read.
  CompareResult CompareWith(const FileToCompare& first, std::optional<Fingerprint>& firstPrint);
  void EndCandidate();

 private:
  bool LoadCandidate();
  bool StopRequested() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  std::unique_ptr<std::byte[]> firstBuffer_;
  std::unique_ptr<std::byte[]> candidateBuffer_;
  std::unique_ptr<std::byte[]> candidateHead_;  // the candidate's first block

  const FileToCompare* candidate_ = nullptr;
  const std::atomic<bool>* stop_ = nullptr;
  platform::ReadOnlyFile candidateFile_;
  bool candidateLoaded_ = false;
  bool candidateUsable_ = false;
  std::int64_t candidateHeadSize_ = 0;
  Fingerprint candidatePrint_ = 0;
};

// True when the two regular files at these paths have byte-identical content.
bool IsIdentical(const std::string& pathA, const std::string& pathB);

}  // namespace corvane
