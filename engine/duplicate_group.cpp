/*
 * Stores one group of identical files. A lone first copy is kept in a packed form, with its change
 * time folded into one 64-bit nanosecond count, and the group switches to a vector of full
 * locations once a second copy joins. LocationAt unpacks the first copy on demand, and every
 * accessor goes through it and gets a Location by value. Identities carry the group's size and
 * each copy's modified and change times.
 */
#include "engine/duplicate_group.h"

#include <algorithm>
#include <limits>

#include "engine/path.h"

namespace corvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Out of range it saturates: the time read back then differs from any real one, and the copy is
// taken for changed, never for unchanged.
std::int64_t PackedTime(FileTime time) {
  // kLimit is about 9,223,372,036 seconds; at or past it, multiplying by 1,000,000,000 would
  // overflow.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond;
  if (time.seconds >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (time.seconds <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  // For example, 3 s and 250,000,000 ns pack to 3,250,000,000.
  return time.seconds * kNanosecondsPerSecond + time.nanoseconds;
}

FileTime UnpackedTime(std::int64_t packed) {
  // Division truncates toward zero, so a negative remainder is moved into range by borrowing a
  // second. For example, -1,500,000,000 first gives -1 and -500,000,000, then -2 and 500,000,000.
  std::int64_t seconds = packed / kNanosecondsPerSecond;
  std::int64_t nanoseconds = packed % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    --seconds;
    nanoseconds += kNanosecondsPerSecond;
  }
  return {seconds, static_cast<std::int32_t>(nanoseconds)};
}

}  // namespace

DuplicateGroup::DuplicateGroup(ArenaString name, std::int64_t size, FileTime created,
                               const Location& first)
    : name_(name),
      size_(size),
      createdSeconds_(created.seconds),
      createdNanoseconds_(created.nanoseconds),
      firstModifiedNanoseconds_(first.modified.nanoseconds),
      locations_(FirstCopy{first.folder, first.device, first.inode, first.modified.seconds,
                           PackedTime(first.changed)}) {}

TDateTime DuplicateGroup::Created() const { return FileTimeToDateTime(CreatedUtc()); }

void DuplicateGroup::AddLocation(const Location& location) {
  if (std::holds_alternative<FirstCopy>(locations_)) {
    // The first copy is unpacked into a full Location before the assignment replaces the packed
    // form.
    locations_ = std::vector<Location>{LocationAt(0), location};
  } else {
    std::get<std::vector<Location>>(locations_).push_back(location);
  }
}

void DuplicateGroup::RemoveLocation(std::size_t index) {
  if (std::holds_alternative<FirstCopy>(locations_)) {
    // Removing the lone copy leaves an empty vector, so LocationCount then answers 0.
    locations_ = std::vector<Location>{};
    return;
  }
  auto& many = std::get<std::vector<Location>>(locations_);
  many.erase(many.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t DuplicateGroup::LocationCount() const {
  if (std::holds_alternative<FirstCopy>(locations_)) return 1;
  return std::get<std::vector<Location>>(locations_).size();
}

Location DuplicateGroup::LocationAt(std::size_t index) const {
  if (const auto* first = std::get_if<FirstCopy>(&locations_)) {
    return {first->folder,
            ArenaString{},
            first->device,
            first->inode,
            FileTime{first->modifiedSeconds, firstModifiedNanoseconds_},
            UnpackedTime(first->changedNanoseconds)};
  }
  // In vector form, at() throws std::out_of_range for an index past the end; in packed form, any
  // index yields the first copy.
  return std::get<std::vector<Location>>(locations_).at(index);
}

std::string_view DuplicateGroup::Folder(std::size_t index) const {
  return LocationAt(index).folder.View();
}

std::string_view DuplicateGroup::CopyName(std::size_t index) const {
  const Location location = LocationAt(index);
  // A location without its own name shares the group's file name.
  return location.ownName.IsNull() ? FileName() : location.ownName.View();
}

std::string DuplicateGroup::FullPath(std::size_t index) const {
  return JoinPath(Folder(index), CopyName(index));
}

FileIdentity DuplicateGroup::Identity(std::size_t index) const {
  const Location location = LocationAt(index);
  return {location.device, location.inode, size_, location.modified, location.changed};
}

void DuplicateGroup::RenewChangeTime(std::size_t index, FileTime changed) {
  if (auto* first = std::get_if<FirstCopy>(&locations_)) {
    // In packed form the index is not used, and the new time is packed with the same saturation as
    // at construction.
    first->changedNanoseconds = PackedTime(changed);
  } else {
    std::get<std::vector<Location>>(locations_).at(index).changed = changed;
  }
}

bool DuplicateGroup::HoldsFile(std::uint64_t device, std::uint64_t inode) const {
  for (std::size_t i = 0; i < LocationCount(); ++i) {
    const Location location = LocationAt(i);
    // Both device and inode must match, so equal inode numbers on different devices are not taken
    // for one file.
    if (location.device == device && location.inode == inode) return true;
  }
  return false;
}

}  // namespace corvane
