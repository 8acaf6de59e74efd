#pragma once

// What the print store keeps of a folder: the changes made to its files, packed in one value for
// each write. A scan learns a folder's files at many moments, in the order of their groups;
// adding a value for each folder a write touches costs the store a fraction of a row for each
// file, and far less than writing each folder's files again.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/store/print_store.h"
#include "engine/store/print_store_changes.h"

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
// memory. They are packed one after another into one buffer, kept for the next changes, and a
// folder's value is put together from its pieces when it is written: a buffer for each folder
// cost more in growing than the packing.
class PackedChanges {
 public:
  void Add(const ChangeList& changes);
  bool Empty() const { return touched_.empty(); }
  void Clear();

  // Calls `use` with each folder and its changes packed, while it returns true.
  template <typename Use>
  bool Each(Use use) const {
    for (const std::uint32_t index : touched_) {
      if (!use(std::string_view(folders_[index].path), PackedOf(folders_[index]))) return false;
    }
    return true;
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  // Bytes of one folder's changes, packed one after another.
  struct Piece {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint32_t next = kNone;
  };
  struct Folder {
    std::string path;
    std::uint32_t first = kNone;  // its pieces since the last write
    std::uint32_t last = kNone;
  };
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>{}(path);
    }
  };

  std::uint32_t FolderOf(std::string_view path);
  std::string_view PackedOf(const Folder& folder) const;

  std::deque<Folder> folders_;  // every folder met, kept with their paths, which stay in place
  std::unordered_map<std::string_view, std::uint32_t, PathHash, std::equal_to<>> byPath_;
  std::vector<std::uint32_t> touched_;  // folders with changes, in the order first changed
  std::string bytes_;
  std::vector<Piece> pieces_;
  mutable std::string joined_;  // a value of several pieces, put together
  std::uint32_t last_ = kNone;  // the folder of the last change, whose piece ends `bytes_`
};

}  // namespace corvane::print_store
