// Which copy of a group stays.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cleanup/keep_rule.h"
#include "engine/platform/path.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

void SetModified(const std::string& path, std::int64_t seconds) {
  const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
  std::filesystem::last_write_time(NativePath(path),
                                   std::filesystem::file_time_type::clock::from_sys(time));
}

TEST(KeepRule, NamesTheCopyThatStays) {
  // Copies scanned in this order, with these modification times.
  TempTree tree;
  SetModified(tree.File("e/name.jpg", "same"), 3000);
  SetModified(tree.File("photos/2019/long/name.jpg", "same"), 2000);
  SetModified(tree.File("bb/name.jpg", "same"), 1000);
  SetModified(tree.File("a/name.jpg", "same"), 1000);
  SetModified(tree.File("c/name.jpg", "same"), 1000);
  ScanEngine engine;
  engine.Run(
      {tree.Path("e"), tree.Path("photos/2019"), tree.Path("bb"), tree.Path("a"), tree.Path("c")},
      {});
  ASSERT_EQ(engine.Groups().Count(), 1u);
  const DuplicateGroup& group = engine.Groups()[0];
  ASSERT_EQ(group.LocationCount(), 5u);
  ASSERT_EQ(group.FullPath(1), tree.Path("photos/2019/long/name.jpg"));

  struct Case {
    KeepRule rule;
    std::optional<std::size_t> kept;
  };
  const std::vector<Case> cases = {
      {{KeepRule::Kind::FirstFound, {}}, 0},
      // The time first, not e's short path; bb, a and c tie on it: the shorter paths of a and c,
      // then a, found first.
      {{KeepRule::Kind::Oldest, {}}, 3},
      {{KeepRule::Kind::Newest, {}}, 0},
      {{KeepRule::Kind::Shortest, {}}, 0},  // e, a and c tie
      {{KeepRule::Kind::Below, tree.Path("a")}, 3},
      {{KeepRule::Kind::Below, tree.Path("a") + "/"}, 3},
      {{KeepRule::Kind::Below, tree.Path("photos")}, 1},
      {{KeepRule::Kind::Below, tree.Path("photo")}, std::nullopt},  // a prefix, not a folder
      {{KeepRule::Kind::Below, tree.Path("elsewhere")}, std::nullopt},
      {{KeepRule::Kind::Below, PathParts(tree.Root()).size() > 0 && kPathSeparator == '\\'
                                   ? std::string(PathParts(tree.Root())[0])
                                   : "/"},
       0},  // the root: "/", or the drive "C:"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule.kind));
    SCOPED_TRACE(c.rule.folder);
    EXPECT_EQ(KeptLocation(group, c.rule), c.kept);
  }
}

}  // namespace
}  // namespace corvane::testing
