/*
 * Holds one set of copies of a file with its name, size and creation time. A lone location is kept
 * inline, and the set switches to a vector once a second location is added. JoinPath builds the
 * full paths that the copies are reached by.
 */
#include "engine/copyset.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // A separator is added only when the folder lacks one. For example, folder "/" and name "a" give
  // "/a", not "//a".
  if (!folder.ends_with('/')) {
    path.push_back('/');
  }
  path.append(name);
  return path;
}

TCopyset::TCopyset(ArenaString name, std::int64_t size, FileTime created, const Location& first)
    : name_(name), size_(size), created_(created), locations_(first) {}

TDateTime TCopyset::Created() const { return FileTimeToDateTime(created_); }

void TCopyset::AddLocation(const Location& location) {
  if (auto* single = std::get_if<Location>(&locations_)) {
    locations_ = std::vector<Location>{*single, location};
  } else {
    std::get<std::vector<Location>>(locations_).push_back(location);
  }
}

void TCopyset::RemoveLocation(std::size_t index) {
  if (std::holds_alternative<Location>(locations_)) {
    // Removing the lone location leaves an empty vector rather than the inline form, so Locations
    // then yields an empty span.
    locations_ = std::vector<Location>{};
    return;
  }
  auto& many = std::get<std::vector<Location>>(locations_);
  many.erase(many.begin() + static_cast<std::ptrdiff_t>(index));
}

std::span<const Location> TCopyset::Locations() const {
  if (const auto* single = std::get_if<Location>(&locations_)) {
    return {single, 1};
  }
  return std::get<std::vector<Location>>(locations_);
}

std::string_view TCopyset::CopyName(std::size_t index) const {
  const Location& location = Locations()[index];
  // A location without its own name shares the set's file name.
  return location.ownName.IsNull() ? FileName() : location.ownName.View();
}

std::string TCopyset::FullPath(std::size_t index) const {
  return JoinPath(Folder(index), CopyName(index));
}

FileIdentity TCopyset::Identity(std::size_t index) const {
  const Location& location = Locations()[index];
  const std::int64_t ns = location.modifiedNanoseconds;
  // Rounds toward minus infinity so that the nanosecond part stays in 0..999,999,999. For example,
  // -1,500,000,000 ns gives -2 s and 500,000,000 ns, where plain division would give -1 and
  // -500,000,000.
  const std::int64_t seconds = ns >= 0 ? ns / kNanosecondsPerSecond
                                       : -((-ns + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond);
  return {location.device, location.inode, size_,
          FileTime{seconds, static_cast<std::int32_t>(ns - seconds * kNanosecondsPerSecond)}};
}

bool TCopyset::HoldsFile(std::uint64_t device, std::uint64_t inode) const {
  const auto locations = Locations();
  return std::any_of(locations.begin(), locations.end(), [&](const Location& location) {
    return location.device == device && location.inode == inode;
  });
}

}  // namespace corvane
