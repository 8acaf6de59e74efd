#pragma once

// The changes a scan hands to the print store's writer thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

  Change At(std::size_t index) const {
    const Entry& entry = EntryAt(index);
    return {TextOf(entry.folder), TextOf(entry.name), entry.identity, entry.prints, entry.forget};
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

// Where the changes of a list are, gathered by folder, each folder's in the order made. Its
// buffers are kept from one list to the next, and hold numbers rather than copies: a list holds
// tens of thousands of changes, and memory touched for the first time costs more than the rest.
class ChangesByFolder {
 public:
  void Gather(const ChangeList& changes) {
    Number(changes);
    starts_.assign(folders_.size() + 1, 0);
    for (const std::uint32_t number : numbers_) ++starts_[number + 1];
    std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
    next_.assign(starts_.begin(), starts_.end() - 1);
    order_.resize(numbers_.size());
    for (std::size_t index = 0; index < numbers_.size(); ++index) {
      order_[next_[numbers_[index]]++] = static_cast<std::uint32_t>(index);
    }
  }

  // Calls `use` with each folder and where its changes are in the list, while it returns true.
  template <typename Use>
  bool Each(Use use) const {
    for (std::size_t number = 0; number < folders_.size(); ++number) {
      const std::span<const std::uint32_t> changes(order_.data() + starts_[number],
                                                   starts_[number + 1] - starts_[number]);
      if (!use(folders_[number], changes)) return false;
    }
    return true;
  }

 private:
  // Gives each folder a number, in the order met, and each change its folder's.
  void Number(const ChangeList& changes) {
    numberOf_.clear();
    folders_.clear();
    numbers_.clear();
    std::string_view last;
    std::uint32_t lastNumber = 0;
    changes.Each([&](const Change& change) {
      if (folders_.empty() || change.folder != last) {
        const auto [found, added] =
            numberOf_.try_emplace(change.folder, static_cast<std::uint32_t>(folders_.size()));
        if (added) folders_.push_back(change.folder);
        last = change.folder;
        lastNumber = found->second;
      }
      numbers_.push_back(lastNumber);
      return true;
    });
  }

  std::unordered_map<std::string_view, std::uint32_t> numberOf_;
  std::vector<std::string_view> folders_;  // by number
  std::vector<std::uint32_t> numbers_;     // each change's folder
  std::vector<std::uint32_t> starts_;      // where each folder's changes start in order_
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> order_;  // the changes' places in the list, by folder
};

}  // namespace corvane::print_store
