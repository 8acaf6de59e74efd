#pragma once

// What the print store keeps of a folder: the changes made to its files, packed in one value for
// each write. A scan learns a folder's files at many moments, in the order of their groups;
// adding a value for each folder a write touches costs the store a fraction of a row for each
// file, and far less than writing each folder's files again.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/print_store.h"
#include "engine/print_store_changes.h"

namespace corvane::print_store {

// `change` packed at the end of `out`, without its folder.
void Pack(const Change& change, std::string& out);
// `changes` packed into one value, in the order given.
std::string Pack(std::span<const Change> changes);

// The changes packed in `bytes`, their names viewing `bytes`. An entry with values no scan
// writes is passed over; what follows an entry that runs past the end is dropped.
std::vector<Change> Unpack(std::string_view bytes);

// `files` (by name) with `changes` to the same folder made in turn, by name. The prints kept for
// a file stay only while its identity is the same; a new identity brings its own prints alone.
std::vector<StoredFile> Apply(std::vector<StoredFile> files, std::span<const Change> changes);

// `files` as changes that make them anew, their names viewing `files`.
std::vector<Change> AsChanges(const std::vector<StoredFile>& files);

// Changes packed by folder as they come, until they are written: packed, they take half the
// memory. A folder's buffer is kept for its next changes, as memory touched for the first time
// costs more than the packing.
class PackedChanges {
 public:
  void Add(const ChangeList& changes);
  bool Empty() const { return filled_ == 0; }
  void Clear();

  // Calls `use` with each folder and its changes packed, while it returns true.
  template <typename Use>
  bool Each(Use use) const {
    for (const auto& [folder, packed] : folders_) {
      if (!packed.empty() && !use(std::string_view(folder), std::string_view(packed))) {
        return false;
      }
    }
    return true;
  }

 private:
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>{}(path);
    }
  };

  std::string& PackedFor(std::string_view folder);

  std::unordered_map<std::string, std::string, PathHash, std::equal_to<>> folders_;
  std::size_t filled_ = 0;  // folders with changes
  std::string_view lastFolder_;
  std::string* last_ = nullptr;
};

}  // namespace corvane::print_store
