#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/file_identity.h"

namespace corvane {

enum class CompareResult { Identical, Different, Stopped };

// A file to compare: where it is and what the scan met there.
struct FileToCompare {
  std::string path;
  FileIdentity identity;
};

// Compares two files block by block. The two read buffers live as long as the comparer, so a
// scan that compares many files allocates them once.
class ContentComparer {
 public:
  static constexpr std::size_t kBlockSize = 65'536;

  ContentComparer();

  // A file that cannot be opened or read, or is no longer the file the scan met, compares as
  // different. The stop flag is read before every block.
  CompareResult Compare(const FileToCompare& a, const FileToCompare& b,
                        const std::atomic<bool>* stop = nullptr);

 private:
  std::unique_ptr<std::byte[]> bufferA_;
  std::unique_ptr<std::byte[]> bufferB_;
};

// True when the two regular files at these paths have byte-identical content.
bool IsIdentical(const std::string& pathA, const std::string& pathB);

}  // namespace corvane
