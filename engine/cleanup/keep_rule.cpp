#include "engine/cleanup/keep_rule.h"

#include <string_view>

#include "engine/platform/path.h"

namespace corvane {
namespace {

bool Earlier(const FileTime& a, const FileTime& b) {
  return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

// The length of the full path, without making it: rules run over every group at once.
std::size_t PathLength(const DuplicateGroup& group, std::size_t index) {
  const std::string_view folder = group.Folder(index);
  const std::size_t separator = folder.ends_with(kPathSeparator) ? 0 : 1;
  return folder.size() + separator + group.CopyName(index).size();
}

// The first location that `better` prefers to every other.
template <typename Better>
std::size_t BestLocation(const DuplicateGroup& group, Better better) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < group.LocationCount(); ++i) {
    if (better(i, best)) best = i;
  }
  return best;
}

}  // namespace

std::optional<std::size_t> KeptLocation(const DuplicateGroup& group, const KeepRule& rule) {
  if (group.LocationCount() == 0) return std::nullopt;
  const auto modified = [&](std::size_t i) { return group.Identity(i).modified; };
  switch (rule.kind) {
    case KeepRule::Kind::FirstFound:
      return 0;
    case KeepRule::Kind::Oldest:
      // Copies made together, as by an unpacked archive, share a time: the shortest path is
      // the likelier original.
      return BestLocation(group, [&](std::size_t i, std::size_t best) {
        if (modified(i) != modified(best)) return Earlier(modified(i), modified(best));
        return PathLength(group, i) < PathLength(group, best);
      });
    case KeepRule::Kind::Newest:
      return BestLocation(group, [&](std::size_t i, std::size_t best) {
        return Earlier(modified(best), modified(i));
      });
    case KeepRule::Kind::Shortest:
      return BestLocation(group, [&](std::size_t i, std::size_t best) {
        return PathLength(group, i) < PathLength(group, best);
      });
    case KeepRule::Kind::Below: {
      const std::string top = ScanRootOf(rule.folder);
      for (std::size_t i = 0; i < group.LocationCount(); ++i) {
        if (IsAtOrBelow(group.Folder(i), top)) return i;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace corvane
