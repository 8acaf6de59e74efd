#pragma once

// Which file systems of a clean-up can share blocks between files, learnt by asking each once, on
// its first pair of copies, with a request that changes nothing. A file system that cannot is told
// once, with the number of its copies left as they were, never once for each copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/block_sharing.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane {

// A file system whose copies cannot share blocks: none of them was touched.
struct FileSystemCannotShare {
  std::uint64_t device = 0;
  std::string folder;      // the folder of the copy that stays in its first pair, to name it by
  std::size_t copies = 0;  // its copies left as they were
  std::error_code error;   // the file system's answer
};

class SharingSupport {
 public:
  enum class Known { Can, Cannot, NotYet };

  // Whether the file system of `copy` and `kept`, which are on one device, can share blocks: asked
  // of it on this pair unless known. A pair that fails its check tells nothing of its file system:
  // NotYet, with that check's result in `failed`, and the next pair is asked.
  Known Ask(const platform::ScannedCopy& copy, const platform::ScannedCopy& kept,
            platform::OpenFolders& open, platform::ShareResult& failed);
  // A file system that answered a real request as one that cannot share, after its probe let it by.
  void NoteCannot(const platform::ScannedCopy& kept, std::error_code error);
  // One more copy left on a file system known to refuse.
  void CountLeft(std::uint64_t device);

  const std::vector<FileSystemCannotShare>& CannotShare() const { return cannot_; }

 private:
  FileSystemCannotShare* Refusing(std::uint64_t device);

  std::vector<std::uint64_t> can_;  // few: one per file system met
  std::vector<FileSystemCannotShare> cannot_;
};

}  // namespace corvane
