/*
 * Keeps a duplicate group's copies in one of two forms, chosen by firstModifiedNanoseconds_. While
 * only the opening copy exists, it sits inline as a FirstCopy, with its change time packed into
 * one signed 64-bit nanosecond count. Once a copy is added or removed, the copies move into a
 * vector of Location, and the field holds kListed. Constructors, assignments and the destructor
 * set the header fields first, then use IsListed to build, move or destroy the right union member.
 */
#include "engine/index/duplicate_group.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "engine/platform/path.h"

namespace corvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Out of range it saturates: the time read back then differs from any real one, and the copy is
// taken for changed, never for unchanged.
std::int64_t PackedTime(FileTime time) {
  // At or past about 9.22e9 seconds in either direction, the multiplication would overflow int64,
  // so the result is pinned to the type's bound.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond;
  if (time.seconds >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (time.seconds <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return time.seconds * kNanosecondsPerSecond + time.nanoseconds;
}

FileTime UnpackedTime(std::int64_t packed) {
  // Division truncates toward zero, so a negative packed value leaves a negative remainder, and a
  // second is borrowed: -1 gives 0 and -1, then -1 s and 999,999,999 ns.
  std::int64_t seconds = packed / kNanosecondsPerSecond;
  std::int64_t nanoseconds = packed % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    --seconds;
    nanoseconds += kNanosecondsPerSecond;
  }
  return {seconds, static_cast<std::int32_t>(nanoseconds)};
}

// One group per file met is the bulk of a scan's memory.
static_assert(sizeof(void*) != 8 || sizeof(DuplicateGroup) <= 72);

}  // namespace

DuplicateGroup::DuplicateGroup(ArenaString name, std::int64_t size, FileTime created,
                               const Location& first)
    : name_(name),
      size_(size),
      createdSeconds_(created.seconds),
      createdNanoseconds_(created.nanoseconds),
      firstModifiedNanoseconds_(first.modified.nanoseconds) {
  // A time that no file system gives still comes back as it went in.
  if (IsListed()) {
    // If the first copy's own nanoseconds equal kListed, IsListed is already true here; the group
    // then starts as a one-entry list, so the marker is never misread as a time.
    StartList({first});
    return;
  }
  copies_.first = FirstCopy{first.folder, first.device, first.inode, first.modified.seconds,
                            PackedTime(first.changed)};
}

DuplicateGroup::DuplicateGroup(const DuplicateGroup& other)
    : name_(other.name_),
      size_(other.size_),
      createdSeconds_(other.createdSeconds_),
      createdNanoseconds_(other.createdNanoseconds_),
      firstModifiedNanoseconds_(other.firstModifiedNanoseconds_) {
  // The header, including firstModifiedNanoseconds_, is already copied, so TakeCopiesOf can tell
  // which union member other holds.
  TakeCopiesOf(other);
}

DuplicateGroup::DuplicateGroup(DuplicateGroup&& other) noexcept
    : name_(other.name_),
      size_(other.size_),
      createdSeconds_(other.createdSeconds_),
      createdNanoseconds_(other.createdNanoseconds_),
      firstModifiedNanoseconds_(other.firstModifiedNanoseconds_) {
  TakeCopiesOf(std::move(other));
}

DuplicateGroup& DuplicateGroup::operator=(const DuplicateGroup& other) {
  if (this != &other) {
    // Copy first, then move: if copying the list throws, *this is left as it was.
    DuplicateGroup copy(other);
    *this = std::move(copy);
  }
  return *this;
}

DuplicateGroup& DuplicateGroup::operator=(DuplicateGroup&& other) noexcept {
  if (this != &other) {
    // The old list must be destroyed while IsListed still describes this object, before the header
    // is overwritten with other's.
    DropList();
    name_ = other.name_;
    size_ = other.size_;
    createdSeconds_ = other.createdSeconds_;
    createdNanoseconds_ = other.createdNanoseconds_;
    firstModifiedNanoseconds_ = other.firstModifiedNanoseconds_;
    TakeCopiesOf(std::move(other));
  }
  return *this;
}

DuplicateGroup::~DuplicateGroup() { DropList(); }

// The header is already taken from `other`, so IsListed() tells which member to make.
void DuplicateGroup::TakeCopiesOf(const DuplicateGroup& other) {
  if (IsListed()) {
    std::construct_at(&copies_.listed, other.Listed());
  } else {
    copies_.first = other.copies_.first;
  }
}

void DuplicateGroup::TakeCopiesOf(DuplicateGroup&& other) noexcept {
  if (IsListed()) {
    // Only the vector is moved out; other keeps the kListed marker and a valid vector, which its
    // destructor then destroys.
    std::construct_at(&copies_.listed, std::move(other.Listed()));
  } else {
    copies_.first = other.copies_.first;
  }
}

void DuplicateGroup::DropList() noexcept {
  if (IsListed()) {
    std::destroy_at(&copies_.listed);
    // Resetting to a zeroed inline copy and clearing the marker returns the object to the inline
    // form, so a second DropList does nothing.
    copies_.first = FirstCopy{};
    firstModifiedNanoseconds_ = 0;
  }
}

void DuplicateGroup::StartList(std::vector<Location> locations) {
  std::construct_at(&copies_.listed, std::move(locations));
  // The marker replaces the inline nanoseconds only after the vector exists; the list's first
  // Location holds the full time.
  firstModifiedNanoseconds_ = kListed;
}

TDateTime DuplicateGroup::Created() const { return FileTimeToDateTime(CreatedUtc()); }

void DuplicateGroup::AddLocation(const Location& location) {
  if (IsListed()) {
    Listed().push_back(location);
  } else {
    // LocationAt(0) is built into the argument before StartList constructs the vector over the
    // inline bytes.
    StartList({LocationAt(0), location});
  }
}

void DuplicateGroup::RemoveLocation(std::size_t index) {
  if (!IsListed()) {
    // Removing from an inline group leaves an empty list whatever the index, and LocationCount
    // then gives 0.
    StartList({});
    return;
  }
  auto& many = Listed();
  many.erase(many.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t DuplicateGroup::LocationCount() const { return IsListed() ? Listed().size() : 1; }

Location DuplicateGroup::LocationAt(std::size_t index) const {
  // On a listed group, at() throws std::out_of_range for a bad index; the inline form returns the
  // first copy for any index.
  if (IsListed()) return Listed().at(index);
  const FirstCopy& first = copies_.first;
  // The opening copy has no own name, since it gave the group its name, and it never joined by a
  // stored print.
  return {first.folder,
          ArenaString{},
          first.device,
          first.inode,
          FileTime{first.modifiedSeconds, firstModifiedNanoseconds_},
          UnpackedTime(first.changedNanoseconds),
          false};
}

std::string_view DuplicateGroup::Folder(std::size_t index) const {
  return LocationAt(index).folder.View();
}

std::string_view DuplicateGroup::CopyName(std::size_t index) const {
  const Location location = LocationAt(index);
  // ownName is set only when a copy's name differs from the group's, so a null one falls back to
  // FileName.
  return location.ownName.IsNull() ? FileName() : location.ownName.View();
}

std::string DuplicateGroup::FullPath(std::size_t index) const {
  return JoinPath(Folder(index), CopyName(index));
}

FileIdentity DuplicateGroup::Identity(std::size_t index) const {
  const Location location = LocationAt(index);
  return {location.device, location.inode, size_, location.modified, location.changed};
}

bool DuplicateGroup::JoinedByStoredPrint(std::size_t index) const {
  return IsListed() && Listed().at(index).joinedByStoredPrint;
}

platform::ScannedCopy DuplicateGroup::Scanned(std::size_t index) const {
  return {std::string(Folder(index)), std::string(CopyName(index)), Identity(index),
          JoinedByStoredPrint(index)};
}

void DuplicateGroup::RenewChangeTime(std::size_t index, FileTime changed) {
  if (IsListed()) {
    Listed().at(index).changed = changed;
  } else {
    // The inline form packs the new time, saturating it when out of range.
    copies_.first.changedNanoseconds = PackedTime(changed);
  }
}

bool DuplicateGroup::HoldsFile(std::uint64_t device, std::uint64_t inode) const {
  for (std::size_t i = 0; i < LocationCount(); ++i) {
    const Location location = LocationAt(i);
    if (location.device == device && location.inode == inode) return true;
  }
  return false;
}

}  // namespace corvane
