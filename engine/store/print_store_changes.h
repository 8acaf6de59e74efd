#pragma once

// The changes a scan hands to the print store's writer thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_identity.h"
#include "engine/scan/content_compare.h"

namespace corvane::print_store {

// A change to one file's row: what a scan learnt of it, or that it is to be forgotten.
struct Change {
  std::string_view folder;
  std::string_view name;
  FileIdentity identity;
  FilePrints prints;
  bool forget = false;
};

// Changes waiting to be written, their paths kept in one buffer and the rest in blocks that are
// kept for the next changes: a scan hands over tens of thousands a second, and an allocation for
// each, or moving them all as they grow, cost it more than the writing.
class ChangeList {
 public:
  void Add(const Change& change) {
    Entry entry{{}, {}, change.identity, change.prints, change.forget};
    // Files come mostly folder by folder: a folder is kept once for a run of its files.
    if (size_ > 0 && TextOf(EntryAt(size_ - 1).folder) == change.folder) {
      entry.folder = EntryAt(size_ - 1).folder;
    } else {
      entry.folder = Keep(change.folder);
    }
    entry.name = Keep(change.name);
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<Entry[]>(kBlock));
    EntryAt(size_++) = entry;
  }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear() {
    text_.clear();
    size_ = 0;
  }

  // Calls `use` with each change in the order added, while it returns true.
  template <typename Use>
  bool Each(Use use) const {
    for (std::size_t i = 0; i < size_; ++i) {
      const Entry& entry = EntryAt(i);
      if (!use(Change{TextOf(entry.folder), TextOf(entry.name), entry.identity, entry.prints,
                      entry.forget})) {
        return false;
      }
    }
    return true;
  }

 private:
  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  struct Entry {
    Span folder;
    Span name;
    FileIdentity identity;
    FilePrints prints;
    bool forget = false;
  };

  static constexpr std::size_t kBlock = 4096;

  Entry& EntryAt(std::size_t index) { return blocks_[index / kBlock][index % kBlock]; }
  const Entry& EntryAt(std::size_t index) const { return blocks_[index / kBlock][index % kBlock]; }

  Span Keep(std::string_view text) {
    const Span span{text_.size(), text.size()};
    text_.append(text);
    return span;
  }
  std::string_view TextOf(Span span) const {
    return std::string_view(text_).substr(span.offset, span.size);
  }

  std::string text_;
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace corvane::print_store
