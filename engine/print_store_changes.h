#pragma once

// The changes a scan hands to the print store's writer thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content_compare.h"
#include "engine/file_identity.h"

namespace corvane::print_store {

// A change to one file's row: what a scan learnt of it, or that it is to be forgotten.
struct Change {
  std::string_view folder;
  std::string_view name;
  FileIdentity identity;
  FilePrints prints;
  bool forget = false;
};

// Changes waiting to be written, their paths kept in one buffer: a scan hands over tens of
// thousands a second, and an allocation for each cost it more than the writing.
class ChangeList {
 public:
  void Add(const Change& change) {
    Entry entry{{}, {}, change.identity, change.prints, change.forget};
    // Files come mostly folder by folder: a folder is kept once for a run of its files.
    if (!entries_.empty() && TextOf(entries_.back().folder) == change.folder) {
      entry.folder = entries_.back().folder;
    } else {
      entry.folder = Keep(change.folder);
    }
    entry.name = Keep(change.name);
    entries_.push_back(entry);
  }

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() {
    text_.clear();
    entries_.clear();
  }

  // Calls `use` with each change in the order added, while it returns true.
  template <typename Use>
  bool Each(Use use) const {
    for (const Entry& entry : entries_) {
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

  Span Keep(std::string_view text) {
    const Span span{text_.size(), text.size()};
    text_.append(text);
    return span;
  }
  std::string_view TextOf(Span span) const {
    return std::string_view(text_).substr(span.offset, span.size);
  }

  std::string text_;
  std::vector<Entry> entries_;
};

}  // namespace corvane::print_store
