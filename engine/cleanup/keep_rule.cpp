/*
 * Chooses the location a KeepRule keeps in one group. Each rule hands PickKept a measure of its
 * own and a tie-breaker built on original likeness. Both return -1, 0 or 1, negative when
 * candidate `i` beats the current best. The Below rule can report no copy at all.
 */
#include "engine/cleanup/keep_rule.h"

#include <compare>
#include <string_view>

#include "engine/cleanup/original_likeness.h"
#include "engine/platform/path.h"

namespace corvane {
namespace {

// Orders by seconds, then by nanoseconds, and returns -1 when `a` is earlier.
int Compare(const FileTime& a, const FileTime& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  if (a.nanoseconds != b.nanoseconds) return a.nanoseconds < b.nanoseconds ? -1 : 1;
  return 0;
}

int Compare(std::size_t a, std::size_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The length of the full path, without making it: rules run over every group at once.
std::size_t PathLength(const DuplicateGroup& group, std::size_t index) {
  const std::string_view folder = group.Folder(index);
  // The separator is counted only when the folder lacks one at its end: folder "/a" with name "x"
  // gives 2 + 1 + 1 = 4, and "/" with "x" gives 1 + 0 + 1 = 2.
  const std::size_t separator = folder.ends_with(kPathSeparator) ? 0 : 1;
  return folder.size() + separator + group.CopyName(index).size();
}

int CompareLikeness(const DuplicateGroup& group, std::size_t a, std::size_t b) {
  const std::strong_ordering order = LikenessOf(group.CopyName(a), group.Folder(a)) <=>
                                     LikenessOf(group.CopyName(b), group.Folder(b));
  // The defaulted comparison looks at copyMark first and then backupFolders, so an unmarked name
  // wins whatever its folders.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

std::optional<KeptByRule> KeepByRule(const DuplicateGroup& group, const KeepRule& rule) {
  const std::size_t count = group.LocationCount();
  // Guards PickKept, which would otherwise name location 0 in a group that has none.
  if (count == 0) return std::nullopt;
  const auto modified = [&](std::size_t i) { return group.Identity(i).modified; };
  const auto likeness = [&](std::size_t i, std::size_t best) {
    return CompareLikeness(group, i, best);
  };
  switch (rule.kind) {
    case KeepRule::Kind::FirstFound:
      // FirstFound never reports a tie.
      return KeptByRule{0, false};
    case KeepRule::Kind::Oldest:
      // Copies made together, as by an unpacked archive, share a time: past the names, the
      // shortest path is the likelier original.
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) { return Compare(modified(i), modified(best)); },
          [&](std::size_t i, std::size_t best) {
            const int order = likeness(i, best);
            return order != 0 ? order : Compare(PathLength(group, i), PathLength(group, best));
          });
    case KeepRule::Kind::Newest:
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) { return Compare(modified(best), modified(i)); },
          likeness);
    case KeepRule::Kind::Shortest:
      return PickKept(
          count,
          [&](std::size_t i, std::size_t best) {
            return Compare(PathLength(group, i), PathLength(group, best));
          },
          likeness);
    case KeepRule::Kind::Below: {
      const std::string top = ScanRootOf(rule.folder);
      // 0 inside the folder and 1 outside it, so the difference is negative only when `i` is
      // inside and the current best is outside.
      const auto outside = [&](std::size_t i) { return IsAtOrBelow(group.Folder(i), top) ? 0 : 1; };
      const KeptByRule kept = PickKept(
          count, [&](std::size_t i, std::size_t best) { return outside(i) - outside(best); },
          likeness);
      // The winner is outside only when every copy is: for three copies all outside, PickKept
      // keeps location 0 and this returns nothing.
      if (outside(kept.location) != 0) return std::nullopt;
      return kept;
    }
  }
  // Reached only by a kind value outside the enum.
  return std::nullopt;
}

std::optional<std::size_t> KeptLocation(const DuplicateGroup& group, const KeepRule& rule) {
  const std::optional<KeptByRule> kept = KeepByRule(group, rule);
  if (!kept) return std::nullopt;
  return kept->location;
}

}  // namespace corvane
