// Which copy of a group stays.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cleanup/keep_rule.h"
#include "engine/cleanup/original_likeness.h"
#include "engine/folders/folder_cleanup.h"
#include "engine/platform/path.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

// Sets the file's modification time to `seconds` after the Unix epoch, converted through the file
// clock's from_sys.
void SetModified(const std::string& path, std::int64_t seconds) {
  const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
  std::filesystem::last_write_time(NativePath(path),
                                   std::filesystem::file_time_type::clock::from_sys(time));
}

TEST(KeepRule, NamesTheCopyThatStays) {
  // Copies scanned in this order, with these modification times.
  TempTree tree;
  // e is the newest at 3000, photos is next at 2000, and bb, a and c tie at 1000. The roots below
  // are scanned in this order, so these are locations 0 to 4.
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
  // The root is photos/2019, but the copy sits one folder deeper, so the scan descends into long/
  // and this copy has the longest path.
  ASSERT_EQ(group.FullPath(1), tree.Path("photos/2019/long/name.jpg"));

  struct Case {
    KeepRule rule;
    std::optional<std::size_t> kept;
  };
  // Under Newest, e at 3000 stays. Under Below, a trailing slash gives the same answer. Below
  // photos reaches the copy in photos/2019/long. The root holds every copy, so the first one found
  // stays.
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
    // An empty optional means no copy satisfies the rule, as with a folder that holds none of the
    // copies.
    EXPECT_EQ(KeptLocation(group, c.rule), c.kept);
  }
}

TEST(KeepRule, KnowsTheMarksOfACopy) {
  // Numbered parentheses, "Copy" in its various forms, and trailing ~, .bak or .ORIG all count as
  // copy marks, in any letter case.
  for (const char* name :
       {"IMG_0375 (1).jpg", "IMG_0375(2).jpg", "archive (1).tar.gz", "Notes (12)", "a - Copy.txt",
        "a - copy (2).txt", "a (copy).txt", "a (another copy).txt", "a (3rd copy).txt",
        "a (21st copy).txt", "a (copy 4).txt", "a copy.txt", "a copy 2.txt", "a_copy.txt",
        "Copy of a.txt", "COPY (2) OF a.txt", "a.txt~", "a.txt.bak", "a.ORIG"}) {
    EXPECT_TRUE(HasCopyMark(name)) << name;
  }
  // A year in parentheses, a name that is only a mark, and "copy" or "bak" inside a longer word
  // are not marks.
  for (const char* name : {"IMG_0375.jpg", "Holiday (2019).jpg", "(1)", ".bashrc", "copy.txt",
                           "copyright.txt", "a_copying.txt", "backup.tar", "~a.txt", "a.bake"}) {
    EXPECT_FALSE(HasCopyMark(name)) << name;
  }
  // Counts the folders in a path that look like backups, in any letter case. Backups2, oldies and
  // tmpfiles count 0, so a name must match as a whole.
  EXPECT_EQ(BackupFolderCount(WithSeparators("/home/u/Backup/2020")), 1u);
  EXPECT_EQ(BackupFolderCount(WithSeparators("/home/u/DOWNLOADS/old/x")), 2u);
  EXPECT_EQ(BackupFolderCount(WithSeparators("/home/u/Backups2/oldies/tmpfiles")), 0u);
}

// The home folder in small: where a rule's own measure ties, the copy a person calls the original
// stays; where it does not, the rule alone decides.
TEST(KeepRule, KeepsTheOriginalOnATie) {
  struct Copy {
    const char* path;
    std::int64_t modified;
  };
  struct Case {
    const char* name;
    std::vector<Copy> copies;  // scanned in this order
    KeepRule::Kind rule;
    const char* below;  // with Below
    const char* kept;
    bool tie;
  };
  // tie says the rule's own measure tied and the original-looking copy decided. Under Shortest,
  // Downloads/ab/IMG_0375 (1).jpg and Pictures/2019/05/IMG_0375.jpg both have 29 characters, so
  // the unmarked copy stays. Dropping "ab/" makes the first path 26 characters long, which decides
  // without a tie. Under Below, time plays no part; only the copies inside the folder compete.
  const std::vector<Case> cases = {
      // The shorter path was the old tie-breaker: Backup/2020 stayed.
      {"backup folder, oldest",
       {{"Backup/2020/x.jpg", 500}, {"Pictures/2020/x.jpg", 500}},
       KeepRule::Kind::Oldest,
       "",
       "Pictures/2020/x.jpg",
       true},
      {"backup folder older",
       {{"Backup/2020/x.jpg", 400}, {"Pictures/2020/x.jpg", 500}},
       KeepRule::Kind::Oldest,
       "",
       "Backup/2020/x.jpg",
       false},
      {"browser's mark, shortest",
       {{"Downloads/ab/IMG_0375 (1).jpg", 500}, {"Pictures/2019/05/IMG_0375.jpg", 900}},
       KeepRule::Kind::Shortest,
       "",
       "Pictures/2019/05/IMG_0375.jpg",
       true},
      {"browser's mark, shorter path wins",
       {{"Downloads/IMG_0375 (1).jpg", 500}, {"Pictures/2019/05/IMG_0375.jpg", 500}},
       KeepRule::Kind::Shortest,
       "",
       "Downloads/IMG_0375 (1).jpg",
       false},
      // The mark before the path's length, the earlier tie-breaker.
      {"Windows' mark, oldest",
       {{"docs/report - Copy.odt", 500}, {"documents/long/report.odt", 500}},
       KeepRule::Kind::Oldest,
       "",
       "documents/long/report.odt",
       true},
      {"old Windows' mark, newest",
       {{"n/Copy of notes.txt", 500}, {"m/notes.txt", 500}},
       KeepRule::Kind::Newest,
       "",
       "m/notes.txt",
       true},
      {"editor's backup, shortest",
       {{"x/setup.conf.bak", 500}, {"xyzab/setup.conf", 500}},
       KeepRule::Kind::Shortest,
       "",
       "xyzab/setup.conf",
       true},
      // The name before the folders.
      {"mark outside a backup folder",
       {{"Pictures/x (1).jpg", 500}, {"Backup/x.jpg", 500}},
       KeepRule::Kind::Newest,
       "",
       "Backup/x.jpg",
       true},
      {"backup folder in capitals, newest",
       {{"OLD/a.txt", 500}, {"keep/a.txt", 500}},
       KeepRule::Kind::Newest,
       "",
       "keep/a.txt",
       true},
      {"several below the folder",
       {{"Pictures/a/IMG (1).jpg", 500}, {"Backup/IMG.jpg", 500}, {"Pictures/b/IMG.jpg", 900}},
       KeepRule::Kind::Below,
       "Pictures",
       "Pictures/b/IMG.jpg",
       true},
      {"one below the folder",
       {{"Pictures/IMG (1).jpg", 500}, {"Backup/IMG.jpg", 500}},
       KeepRule::Kind::Below,
       "Pictures",
       "Pictures/IMG (1).jpg",
       false},
      {"first found has no ties",
       {{"Backup/a.txt", 500}, {"home/a.txt", 500}},
       KeepRule::Kind::FirstFound,
       "",
       "Backup/a.txt",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    std::vector<std::string> roots;
    for (const Copy& copy : c.copies) {
      const std::string path = tree.File(copy.path, "same bytes");
      SetModified(path, copy.modified);
      // Each distinct parent folder becomes a root once, in the order first seen, so scan order
      // follows the listed copies.
      const std::string folder = std::string(*ParentFolder(path));
      if (std::find(roots.begin(), roots.end(), folder) == roots.end()) roots.push_back(folder);
    }
    ScanEngine engine;
    // Several cases give the copies different names, yet the test needs them in one group.
    engine.Run(roots, {.anyName = true});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    const DuplicateGroup& group = engine.Groups()[0];
    // Confirms that "first found" means the first copy listed in the case.
    ASSERT_EQ(group.FullPath(0), tree.Path(c.copies[0].path));
    // Rules other than Below carry an empty folder.
    const KeepRule rule{c.rule, *c.below != '\0' ? tree.Path(c.below) : std::string()};
    const std::optional<KeptByRule> kept = KeepByRule(group, rule);
    ASSERT_TRUE(kept);
    EXPECT_EQ(group.FullPath(kept->location), tree.Path(c.kept));
    EXPECT_EQ(kept->tie, c.tie);
  }
}

// Sets of folders as the Folders view cleans them up: the folder's own time and path.
TEST(KeepRule, KeepsTheOriginalFolderOnATie) {
  const auto folder = [](const char* path, std::int64_t seconds) {
    // Builds a folder copy from a path, with the given seconds as its time.
    return CopyFolder{.path = WithSeparators(path), .modified = {seconds, 0}};
  };
  struct Case {
    const char* name;
    FolderCopySet set;
    KeepRule::Kind rule;
    std::size_t kept;
    bool tie;
  };
  // /h/Old and /h/Pix are both 6 characters long, so the backup-named Old loses the tie.
  // /h/Pictures is 11 characters, so Old wins outright. "Pictures (copy)" and "Pictures-2020-1"
  // are both 15 characters, and the copied-folder mark decides.
  const std::vector<Case> cases = {
      {"backup at the same time",
       {{folder("/h/Backup/2020", 7), folder("/h/Pictures/2020", 7)}},
       KeepRule::Kind::Oldest,
       1,
       true},
      {"backup newer",
       {{folder("/h/Pictures/2020", 7), folder("/h/Backup/2020", 8)}},
       KeepRule::Kind::Newest,
       1,
       false},
      {"the folder itself a backup",
       {{folder("/h/Old", 7), folder("/h/Pix", 7)}},
       KeepRule::Kind::Shortest,
       1,
       true},
      {"a backup with the shorter path",
       {{folder("/h/Old", 7), folder("/h/Pictures", 7)}},
       KeepRule::Kind::Shortest,
       0,
       false},
      {"a copied folder's name",
       {{folder("/h/Pictures (copy)", 7), folder("/h/Pictures-2020-1", 7)}},
       KeepRule::Kind::Shortest,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No rule here uses Below, so the folder is left empty.
    const std::optional<KeptByRule> kept = KeepFolderByRule(c.set, {c.rule, {}});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->location, c.kept);
    EXPECT_EQ(kept->tie, c.tie);
  }
}

}  // namespace
}  // namespace corvane::testing
