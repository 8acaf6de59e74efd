#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/index/duplicate_index.h"
#include "engine/index/string_arena.h"

namespace corvane {

// What a run learnt of its folders, for the folder pass: how many files of each folder the index
// took, in walk order, and which folders hold something the scan left out. The counts are kept
// by the grouping thread, the rest by the walker; each reads them only after the run. The cost
// is one entry per folder, never one per file.
class ScannedFolders {
 public:
  struct Counted {
    ArenaString folder;
    std::uint32_t files = 0;  // files the index took
    bool leftOut = false;     // the index left a file of it out (an empty file, a further name)
  };

  // Grouping side: one file of `folder` and what the index made of it.
  void CountFile(ArenaString folder, AddOutcome outcome);
  // Walker side.
  void NoteLeftOut(ArenaString folder) { leftOut_.push_back(folder); }
  void NoteRoot(std::string root) { roots_.push_back(std::move(root)); }

  void Clear();

  const std::vector<Counted>& Counts() const { return counted_; }
  const std::vector<ArenaString>& FoldersWithLeftOut() const { return leftOut_; }
  const std::vector<std::string>& Roots() const { return roots_; }

 private:
  std::vector<Counted> counted_;
  std::unordered_map<const void*, std::uint32_t> countedAt_;
  std::uint32_t last_ = 0;  // the entry of the folder last counted: files come folder by folder
  std::vector<ArenaString> leftOut_;
  std::vector<std::string> roots_;
};

}  // namespace corvane
