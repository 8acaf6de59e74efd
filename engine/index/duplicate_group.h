#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/index/datetime.h"
#include "engine/index/string_arena.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/scanned_copy.h"

namespace corvane {

// One folder that holds a copy, with what the scan met there.
struct Location {
  ArenaString folder;   // no trailing "/", except for "/" itself
  ArenaString ownName;  // the copy's name when its bytes differ from the group's FileName
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileTime modified;
  FileTime changed;
  // The copy joined its group by a print from the print store, its bytes not compared in the
  // scan: they are compared with the kept copy's before it is acted on.
  bool joinedByStoredPrint = false;
};

// One duplicate group: a name, a size, one content, and the folders in which a copy was met,
// first met first.
class DuplicateGroup {
 public:
  DuplicateGroup(ArenaString name, std::int64_t size, FileTime created, const Location& first);
  DuplicateGroup(const DuplicateGroup& other);
  DuplicateGroup(DuplicateGroup&& other) noexcept;
  DuplicateGroup& operator=(const DuplicateGroup& other);
  DuplicateGroup& operator=(DuplicateGroup&& other) noexcept;
  ~DuplicateGroup();

  std::string_view FileName() const { return name_.View(); }
  std::int64_t Size() const { return size_; }
  // The creation time of the file that opened the group, in local time.
  TDateTime Created() const;
  FileTime CreatedUtc() const { return {createdSeconds_, createdNanoseconds_}; }

  void AddLocation(const Location& location);
  void RemoveLocation(std::size_t index);
  std::size_t LocationCount() const;
  Location LocationAt(std::size_t index) const;

  std::string_view Folder(std::size_t index) const;
  // The name of the copy at a location: the group's name unless that copy's letters differ.
  std::string_view CopyName(std::size_t index) const;
  std::string FullPath(std::size_t index) const;
  FileIdentity Identity(std::size_t index) const;
  bool JoinedByStoredPrint(std::size_t index) const;
  // The copy at a location as the calls that act on it take it.
  platform::ScannedCopy Scanned(std::size_t index) const;
  // A hard link to a copy moves its change time: the copy stays the one the scan met.
  void RenewChangeTime(std::size_t index, FileTime changed);
  bool HoldsFile(std::uint64_t device, std::uint64_t inode) const;

 private:
  // The copy that opened the group has the group's name. Most groups never get a second copy,
  // so that one is kept inline and small; a list is made once a copy is added.
  struct FirstCopy {
    ArenaString folder;
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t modifiedSeconds;
    // In nanoseconds since 1970: a change time is the system clock's, never before 1677 nor
    // after 2262, and one word is all that a file that never gets a second copy can spare.
    std::int64_t changedNanoseconds;
  };
  // Either the inline first copy or the list; which one, firstModifiedNanoseconds_ tells.
  union Copies {
    FirstCopy first;
    std::vector<Location> listed;
    Copies() : first{} {}
    ~Copies() {}
    Copies(const Copies&) = delete;
    Copies& operator=(const Copies&) = delete;
  };
  // No file system gives nanoseconds outside one second: this value marks a group whose copies
  // are in the list, which holds the first copy's modification time itself.
  static constexpr std::int32_t kListed = std::numeric_limits<std::int32_t>::min();

  bool IsListed() const { return firstModifiedNanoseconds_ == kListed; }
  std::vector<Location>& Listed() { return copies_.listed; }
  const std::vector<Location>& Listed() const { return copies_.listed; }
  void StartList(std::vector<Location> locations);
  void TakeCopiesOf(const DuplicateGroup& other);
  void TakeCopiesOf(DuplicateGroup&& other) noexcept;
  void DropList() noexcept;

  ArenaString name_;
  std::int64_t size_;
  std::int64_t createdSeconds_;
  // The nanoseconds of the creation time and of the inline first copy's modification time share
  // one word: keeping whole seconds beside them costs the group one word, not two.
  std::int32_t createdNanoseconds_;
  std::int32_t firstModifiedNanoseconds_;
  Copies copies_;
};

}  // namespace corvane
