// The grouping rules, seen through whole scans of small trees.

#include <string>
#include <vector>

#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// The roots are scanned in the order given, so a/Report.TXT is met first and becomes location 0 of
// the group.
TEST(DuplicateIndex, NamesMatchWhateverTheirLetterCase) {
  TempTree tree;
  const auto first = tree.File("a/Report.TXT", "same");
  const auto second = tree.File("b/report.txt", "same");
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  ASSERT_EQ(engine.Groups().Count(), 1u);
  const DuplicateGroup& group = engine.Groups()[0];
  EXPECT_EQ(group.FileName(), "Report.TXT");  // the case of the file met first
  EXPECT_EQ(group.LocationCount(), 2u);
  EXPECT_EQ(group.FullPath(0), first);
  EXPECT_EQ(group.FullPath(1), second);  // each copy keeps its own name on disk
}

#ifndef _WIN32  // names of any bytes
// Two groups are expected. The UTF-8 pair matches once case is folded. The caf pair matches
// because only its ASCII letters differ in case and its other byte is the same. The last pair
// differs in a byte outside UTF-8, so it stays apart.
TEST(DuplicateIndex, UnicodeNamesAreCaseFoldedAndOtherBytesCompareAsBytes) {
  TempTree tree;
  tree.File("a/\xC3\x84rger.txt", "x");  // Ärger.txt
  tree.File("b/\xC3\xA4RGER.TXT", "x");  // äRGER.TXT
  tree.File("a/caf\xE9.txt", "y");       // not UTF-8
  tree.File("b/CAF\xE9.TXT", "y");
  tree.File("a/\xE9t\xE9", "z");
  tree.File("b/\xC9t\xC9", "z");  // another byte: another name
  const Groups groups = ScanGroups({tree.Path("a"), tree.Path("b")});
  ASSERT_EQ(groups.size(), 2u);
  std::vector<std::string> grouped;
  // Location 1 always comes from root b, so the second path shows which pair formed each group,
  // whatever order the groups are in.
  for (const auto& group : groups) grouped.push_back(group.at(1));
  EXPECT_THAT(grouped, ::testing::UnorderedElementsAre(tree.Path("b/\xC3\xA4RGER.TXT"),
                                                       tree.Path("b/CAF\xE9.TXT")));
}
#endif

// Each 4-byte file opens a group of its own, and groups of one are dropped. None remain, so
// FilesFound stays 0 while both files still count as scanned.
TEST(DuplicateIndex, SameNameAndSizeButOtherContentOpensAGroupOfItsOwn) {
  TempTree tree;
  tree.File("a/x.bin", "AAAA");
  tree.File("b/x.bin", "BBBB");
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  EXPECT_EQ(engine.Groups().Count(), 0u);
  EXPECT_EQ(engine.FilesScanned(), 2);
  EXPECT_EQ(engine.FilesFound(), 0);
}

// A file joins the first group of its name and size whose first copy it equals, however many
// other files of that name came first.
TEST(DuplicateIndex, EverySetOfIdenticalFilesEndsInOneGroup) {
  TempTree tree;
  tree.File("1/a.dat", std::string(10, 'q'));
  tree.File("2/a.dat", std::string(20, 'r'));
  tree.File("3/a.dat", std::string(20, 's'));
  tree.File("4/a.dat", std::string(20, 's'));
  tree.File("5/a.dat", std::string(20, 'r'));
  tree.File("6/A.DAT", std::string(10, 'q'));
  const Groups groups = ScanGroups({tree.Path("1"), tree.Path("2"), tree.Path("3"), tree.Path("4"),
                                    tree.Path("5"), tree.Path("6")});
  // Trace: 1 opens A (10 q) and 2 opens B (20 r). 3 differs from B, so it opens C. 4 passes B and
  // joins C, 5 joins B, and 6 joins A because the name is case-folded.
  const Groups expected = {{tree.Path("1/a.dat"), tree.Path("6/A.DAT")},
                           {tree.Path("2/a.dat"), tree.Path("5/a.dat")},
                           {tree.Path("3/a.dat"), tree.Path("4/a.dat")}};
  EXPECT_EQ(groups, expected);
}

// The 10-byte file opens a group of one, which is dropped, so only 2 and 3 remain.
TEST(DuplicateIndex, TheSmallAdatCase) {
  TempTree tree;
  tree.File("1/a.dat", std::string(10, 'x'));
  tree.File("2/a.dat", std::string(20, 'y'));
  tree.File("3/a.dat", std::string(20, 'y'));
  const Groups groups = ScanGroups({tree.Path("1"), tree.Path("2"), tree.Path("3")});
  EXPECT_EQ(groups, (Groups{{tree.Path("2/a.dat"), tree.Path("3/a.dat")}}));
}

TEST(DuplicateIndex, ContentIsComparedToTheLastByte) {
  const std::string block(65'536, 'b');
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    bool grouped;
  };
  // The cases sit at 65,536-byte boundaries: the last byte of the first block, the first byte of
  // the second, and a tail past two blocks. A comparison that stopped at any of these would group
  // the differing files, and equal empty files must still group.
  const std::vector<Case> cases = {
      {"empty files", "", "", true},
      {"one full block, identical", block, block, true},
      {"one full block, last byte differs", block, block.substr(0, 65'535) + "c", false},
      {"first byte of the second block differs", block + "a", block + "b", false},
      {"two blocks and a bit, identical", block + block + "z", block + block + "z", true},
  };
  for (const Case& c : cases) {
    TempTree tree;
    tree.File("a/f", c.first);
    tree.File("b/f", c.second);
    const Groups groups = ScanGroups({tree.Path("a"), tree.Path("b")});
    EXPECT_EQ(groups.size(), c.grouped ? 1u : 0u) << c.what;
  }
}

// 4 GiB + 1 and 1 agree in their low 32 bits; both start with a zero byte.
TEST(DuplicateIndex, SizesDifferingOnlyInTheHigh32BitsAreDifferent) {
  TempTree tree;
  tree.File("a/big.img", std::string(1, '\0'));
  tree.SparseFile("b/big.img", (std::int64_t{1} << 32) + 1);
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  // No group forms, so the sizes are told apart in all 64 bits and not by the first byte.
  EXPECT_EQ(engine.Groups().Count(), 0u);
  EXPECT_EQ(engine.FilesScanned(), 2);
}

TEST(DuplicateIndex, FilesFoundCountsGroupsNotCopies) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  tree.File("c/x", "1");
  tree.File("a/y", "2");
  tree.File("b/y", "2");
  tree.File("a/lonely", "3");
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b"), tree.Path("c")}, {});
  EXPECT_EQ(engine.FilesScanned(), 6);
  // One is counted per group (x and y). The five copies are three x and two y, and "lonely" is
  // scanned but joins nothing.
  EXPECT_EQ(engine.FilesFound(), 2);
  ASSERT_EQ(engine.Groups().Count(), 2u);
  std::size_t copies = 0;
  for (const DuplicateGroup& group : engine.Groups()) copies += group.LocationCount();
  EXPECT_EQ(copies, 5u);
}

TEST(DuplicateIndex, AHardLinkIsNotACopyOfItself) {
  TempTree tree;
  tree.File("a/x", "content");
  tree.HardLink("a/x", "b/x");
  tree.File("c/x", "content");
  const Groups groups = ScanGroups({tree.Path("a"), tree.Path("b"), tree.Path("c")});
  // b/x is the same file as a/x, so it passes a/x's group and opens a group of one, which is
  // dropped. c/x then joins the first group of its content.
  EXPECT_EQ(groups, (Groups{{tree.Path("a/x"), tree.Path("c/x")}}));
}

#ifndef _WIN32  // permission bits
TEST(DuplicateIndex, AFileThatCannotBeReadJoinsNoGroup) {
  TempTree tree;
  tree.File("1/x", "content");
  tree.File("2/x", "content");
  tree.File("3/x", "content");
  tree.File("4/x", "content");
  ::chmod(tree.Path("1/x").c_str(), 0);  // the first copy of the name
  ::chmod(tree.Path("3/x").c_str(), 0);
  const std::vector<std::string> roots = {tree.Path("1"), tree.Path("2"), tree.Path("3"),
                                          tree.Path("4")};
  // The unreadable 1/x and 3/x join no group, so 2/x opens the group and 4/x joins it.
  const Groups expected = {{tree.Path("2/x"), tree.Path("4/x")}};
  // Runs without privileges, since a privileged process could read files of mode 0. The lambda's
  // return value becomes the status.
  const int status = RunUnprivileged([&] { return ScanGroups(roots) == expected ? 0 : 1; });
  EXPECT_EQ(status, 0);
}
#endif

TEST(DuplicateIndex, PruneKeepsOrderAndFilesFoundMatchesTheList) {
  TempTree tree;
  for (const char* name : {"c", "a", "b", "d"}) {
    tree.File(std::string("1/") + name, name);
    tree.File(std::string("2/") + name, name);
  }
  tree.File("1/only", "x");
  ScanEngine engine;
  engine.Run({tree.Path("1"), tree.Path("2")}, {});
  // After pruning, the count equals the list: the group of one for "only" is gone.
  EXPECT_EQ(engine.FilesFound(), static_cast<std::int32_t>(engine.Groups().Count()));
  // The order of the first root's listing decides the order of the groups.
  std::vector<std::string> listed;
  // The listing's order is the file system's and not the creation order c, a, b, d, so the
  // expected order is read from the listing itself.
  for (const auto& entry : std::filesystem::directory_iterator(tree.Path("1"))) {
    if (entry.path().filename() != "only") listed.push_back(entry.path().filename().string());
  }
  std::vector<std::string> names;
  for (const DuplicateGroup& group : engine.Groups()) names.emplace_back(group.FileName());
  EXPECT_EQ(names, listed);
}

TEST(DuplicateIndex, ClearAndPruneOnAnEmptyListDoNothing) {
  DuplicateIndex list;
  // Each call on an empty index must leave it empty, with FilesFound at 0.
  list.PruneGroups();
  list.ClearGroups();
  list.FreeGroups();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.FilesFound(), 0);
}

TEST(DuplicateIndex, ASecondRunStartsFromAnEmptyIndex) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  ASSERT_EQ(engine.Groups().Count(), 1u);
  // With root a alone, x has no copy. If anything from the first run carried over, the group would
  // remain.
  engine.Run({tree.Path("a")}, {});
  EXPECT_EQ(engine.Groups().Count(), 0u);
  EXPECT_EQ(engine.FilesScanned(), 1);
  EXPECT_EQ(engine.FilesFound(), 0);
}

#ifndef _WIN32  // the TZ variable
TEST(CreationTime, FileTimeToDateTimeIsLocalTime) {
  ::setenv("TZ", "UTC+2", 1);  // two hours behind UTC
  ::tzset();
  // 2000-01-01 00:30:00.250 UTC is 1999-12-31 22:30:00.250 there.
  const TDateTime local = FileTimeToDateTime(FileTime{946'686'600, 250'000'000});
  const CalendarTime t = DecodeDateTime(local);
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.millisecond, 250);
  // Day 0 is 1899-12-30, with the time of day as a fraction, so noon gives 0.5. Before day 0 the
  // fraction also counts away from zero: 29 December at 06:00 is one day back plus a quarter,
  // which gives -1.25.
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30, 12, 0, 0, 0}), 0.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 29, 6, 0, 0, 0}), -1.25);
  ::unsetenv("TZ");
  ::tzset();
}
#endif

}  // namespace
}  // namespace corvane::testing
