// Whole folders that are copies: which sets are shown, and what a folder's clean-up leaves.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/folders/folder_cleanup.h"
#include "engine/folders/folder_copies.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The folders of each set, as paths below the tree.
std::vector<std::vector<std::string>> SetPaths(const TempTree& tree,
                                               const std::vector<FolderCopySet>& sets) {
  std::vector<std::vector<std::string>> paths;
  for (const FolderCopySet& set : sets) {
    std::vector<std::string> folders;
    for (const CopyFolder& folder : set.folders) {
      folders.push_back(folder.path.substr(tree.Root().size() + 1));
    }
    std::sort(folders.begin(), folders.end());
    paths.push_back(folders);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<FolderCopySet> ScanFolders(ScanEngine& engine, const std::vector<std::string>& roots,
                                       const ScanOptions& options = {}) {
  engine.Run(roots, options);
  return FindFolderCopies(engine.Groups(), engine.Folders());
}

TEST(FolderCopies, EqualFoldersAtSeveralDepthsShowAtTheTopAndWithEveryOtherEqualFolder) {
  TempTree tree;
  for (const char* top : {"A", "B"}) {
    const std::string folder(top);
    tree.File(folder + "/x.jpg", "x");
    tree.File(folder + "/s/y.jpg", "yy");
    tree.File(folder + "/s/t/z.jpg", "zzz");
  }
  // A copy of A/s/t beside a file of its own: A/s/t and B/s/t show through A and B alone, but
  // beside C/t both are named, as each is equal to it.
  tree.File("C/t/z.jpg", "zzz");
  tree.File("C/own.txt", "own");
  ScanEngine engine;
  const std::vector<FolderCopySet> sets = ScanFolders(engine, {tree.Root()});

  EXPECT_THAT(SetPaths(tree, sets),
              ElementsAre(ElementsAre(WithSeparators("A"), WithSeparators("B")),
                          ElementsAre(WithSeparators("A/s/t"), WithSeparators("B/s/t"),
                                      WithSeparators("C/t"))));
  for (const FolderCopySet& set : sets) {
    EXPECT_TRUE(set.sameNames);
    if (set.folders.front().path.ends_with(WithSeparators("t"))) continue;
    EXPECT_EQ(set.Files(), 3u);
    EXPECT_EQ(set.Bytes(), 6);
    EXPECT_EQ(set.BytesToFree(), 6);
  }
}

// A backup of the whole Pictures folder, and a renamed backup of one year: the year's set names
// the year in Pictures too, and each set lists the original first, whatever the walk met first.
TEST(FolderCopies, ASetNamesEveryEqualFolderWithTheOriginalFirst) {
  TempTree tree;
  for (const char* top : {"Pictures", "Backup/old/Pictures"}) {
    const std::string folder(top);
    tree.File(folder + "/2019/a.jpg", "a");
    tree.File(folder + "/2019/05/b.jpg", "bb");
    tree.File(folder + "/2020/c.jpg", "ccc");
  }
  tree.File("Backup/renamed/y2019/a.jpg", "a");
  tree.File("Backup/renamed/y2019/05/b.jpg", "bb");
  tree.File("own.txt", "own");
  ScanEngine engine;
  std::vector<FolderCopySet> sets = ScanFolders(engine, {tree.Root()});

  ASSERT_EQ(sets.size(), 2u);
  std::sort(sets.begin(), sets.end(), [](const FolderCopySet& a, const FolderCopySet& b) {
    return a.folders.size() < b.folders.size();
  });
  const auto inOrder = [&tree](const FolderCopySet& set) {
    std::vector<std::string> folders;
    for (const CopyFolder& folder : set.folders) {
      folders.push_back(folder.path.substr(tree.Root().size() + 1));
    }
    return folders;
  };
  EXPECT_THAT(inOrder(sets[0]),
              ElementsAre(WithSeparators("Pictures"), WithSeparators("Backup/old/Pictures")));
  EXPECT_THAT(inOrder(sets[1]),
              ElementsAre(WithSeparators("Pictures/2019"), WithSeparators("Backup/renamed/y2019"),
                          WithSeparators("Backup/old/Pictures/2019")));
}

TEST(FolderCopies, SameContentUnderOtherNamesIsASetWithOtherNames) {
  TempTree tree;
  tree.File("Pictures/2019/a.jpg", "a");
  tree.File("Pictures/2019/b.jpg", "bb");
  tree.File("Backup/old/IMG_1.jpg", "a");
  tree.File("Backup/old/more/IMG_2.jpg", "bb");
  tree.File("own.txt", "own");  // the root holds more than the two
  ScanOptions anyName;
  anyName.anyName = true;
  ScanEngine engine;
  const std::vector<FolderCopySet> sets = ScanFolders(engine, {tree.Root()}, anyName);

  ASSERT_THAT(SetPaths(tree, sets), ElementsAre(ElementsAre(WithSeparators("Backup/old"),
                                                            WithSeparators("Pictures/2019"))));
  EXPECT_FALSE(sets[0].sameNames);
  EXPECT_FALSE(sets[0].folders[0].holdsLeftOut);
}

TEST(FolderCopies, AFolderWithOneMoreFileIsNoCopy) {
  TempTree tree;
  for (const char* folder : {"A", "B", "C"}) {
    tree.File(std::string(folder) + "/x", "x");
    tree.File(std::string(folder) + "/y", "y");
  }
  tree.File("B/unique", "only here");
  tree.File("own.txt", "own");
  ScanEngine engine;
  EXPECT_THAT(SetPaths(tree, ScanFolders(engine, {tree.Root()})),
              ElementsAre(ElementsAre("A", "C")));
}

// A folder is never its own copy: not through a root given inside another, in either order,
// nor through a subfolder that holds all it holds.
TEST(FolderCopies, NestedRootsAndAFolderHoldingOnlyItsSubfolderAreNoCopies) {
  TempTree tree;
  tree.File("A/sub/x", "x");
  tree.File("A/sub/inner/y", "y");
  tree.File("Other/x", "x");
  tree.File("Other/inner/y", "y");
  tree.File("Other/own", "own");
  for (const auto& roots : {std::vector<std::string>{tree.Path("A"), tree.Path("A/sub")},
                            std::vector<std::string>{tree.Path("A/sub"), tree.Path("A")}}) {
    ScanEngine engine;
    const std::vector<FolderCopySet> sets = ScanFolders(engine, roots);
    EXPECT_EQ(engine.FilesFound(), 0);
    EXPECT_THAT(sets, IsEmpty());
  }
  ScanEngine engine;
  // A and A/sub hold the same files; Other/inner and A/sub/inner are copies.
  EXPECT_THAT(
      SetPaths(tree, ScanFolders(engine, {tree.Root()})),
      ElementsAre(ElementsAre(WithSeparators("A/sub/inner"), WithSeparators("Other/inner"))));
}

class FolderCleanup : public ::testing::Test {
 protected:
  TempTree tree_;
  ScanEngine engine_;
};

TEST_F(FolderCleanup, ADotFileTheScanLeftOutStaysWithItsFolder) {
  tree_.File("Pictures/x.jpg", "x");
  tree_.File("Pictures/sub/y.jpg", "yy");
  tree_.File("Backup/x.jpg", "x");
  tree_.File("Backup/sub/y.jpg", "yy");
  tree_.File("Backup/.notes", "left out");
  tree_.File("own.txt", "own");
  const std::vector<FolderCopySet> sets = ScanFolders(engine_, {tree_.Root()});
  ASSERT_EQ(sets.size(), 1u);
  const std::size_t backup = sets[0].folders[0].path == tree_.Path("Backup") ? 0 : 1;
  EXPECT_TRUE(sets[0].folders[backup].holdsLeftOut);
  EXPECT_FALSE(sets[0].folders[1 - backup].holdsLeftOut);

  const FolderCleanupResult result =
      CleanUpFolders(engine_.Groups(), sets, {1 - backup}, CleanupAction::Delete);

  EXPECT_EQ(result.copies.copiesDone, 2u);
  EXPECT_THAT(result.copies.notCleaned, IsEmpty());
  EXPECT_EQ(result.foldersRemoved, 1u);  // Backup/sub
  ASSERT_EQ(result.foldersLeft.size(), 1u);
  EXPECT_EQ(result.foldersLeft[0].path, tree_.Path("Backup"));
  EXPECT_EQ(result.foldersLeft[0].reason, std::errc::directory_not_empty);
  EXPECT_TRUE(Exists(tree_.Path("Backup/.notes")));
  EXPECT_FALSE(Exists(tree_.Path("Backup/x.jpg")));
  EXPECT_FALSE(Exists(tree_.Path("Backup/sub")));
  EXPECT_TRUE(Exists(tree_.Path("Pictures/sub/y.jpg")));
  EXPECT_EQ(engine_.Groups().Count(), 0u);
}

TEST_F(FolderCleanup, ACopyChangedSinceTheScanStaysAndKeepsItsFolder) {
  tree_.File("A/x", "x");
  tree_.File("A/deep/y", "yy");
  tree_.File("B/x", "x");
  tree_.File("B/deep/y", "yy");
  tree_.File("own.txt", "own");
  const std::vector<FolderCopySet> sets = ScanFolders(engine_, {tree_.Root()});
  ASSERT_EQ(sets.size(), 1u);
  const std::size_t a = sets[0].folders[0].path == tree_.Path("A") ? 0 : 1;
  {
    std::ofstream changed(NativePath(tree_.Path("B/deep/y")), std::ios::app);
    changed << "more";
  }

  const FolderCleanupResult result =
      CleanUpFolders(engine_.Groups(), sets, {a}, CleanupAction::Delete);

  EXPECT_EQ(result.copies.copiesDone, 1u);
  ASSERT_EQ(result.copies.notCleaned.size(), 1u);
  EXPECT_EQ(result.copies.notCleaned[0].because, LeftBecause::ChangedSinceScan);
  EXPECT_FALSE(Exists(tree_.Path("B/x")));
  EXPECT_TRUE(Exists(tree_.Path("B/deep/y")));
  EXPECT_EQ(result.foldersRemoved, 0u);
  ASSERT_EQ(result.foldersLeft.size(), 1u);
  EXPECT_EQ(result.foldersLeft[0].path, tree_.Path("B"));
  EXPECT_TRUE(Exists(tree_.Path("A/deep/y")));
}

// Only folders this clean-up emptied go: not the empty folders of a git repository the scan left
// out, not a folder that was empty before, not one in a protected folder.
TEST_F(FolderCleanup, OnlyFoldersTheCleanUpEmptiedAreRemoved) {
  for (const char* top : {"A", "B", "C"}) {
    tree_.File(std::string(top) + "/f", "f");
    tree_.File(std::string(top) + "/deep/inner/g", "gg");
  }
  tree_.Folder("B/.git/refs/tags");
  tree_.Folder("B/.git/objects/pack");
  tree_.Folder("B/was empty");
  tree_.Folder("B/keep/empty");
  tree_.File("own.txt", "own");
  const std::vector<FolderCopySet> sets = ScanFolders(engine_, {tree_.Root()});
  ASSERT_THAT(SetPaths(tree_, sets), ElementsAre(ElementsAre("A", "B", "C")));
  std::size_t a = 0;
  while (sets[0].folders[a].path != tree_.Path("A")) ++a;

  const FolderCleanupResult result = CleanUpFolders(
      engine_.Groups(), sets, {a}, CleanupAction::Delete, ProtectedFolders({tree_.Path("B/keep")}));

  EXPECT_EQ(result.copies.copiesDone, 4u);
  EXPECT_EQ(result.foldersRemoved, 5u);  // B/deep/inner, B/deep, C/deep/inner, C/deep, C
  ASSERT_EQ(result.foldersLeft.size(), 1u);
  EXPECT_EQ(result.foldersLeft[0].path, tree_.Path("B"));
  EXPECT_EQ(result.foldersLeft[0].reason, std::errc::directory_not_empty);
  EXPECT_FALSE(Exists(tree_.Path("B/deep")));
  EXPECT_FALSE(Exists(tree_.Path("C")));
  for (const char* stays : {"B/.git/refs/tags", "B/.git/objects/pack", "B/was empty",
                            "B/keep/empty", "A/deep/inner/g"}) {
    EXPECT_TRUE(Exists(tree_.Path(stays))) << stays;
  }
}

// A folder put in the place of one the clean-up emptied is not that folder, empty or not.
TEST_F(FolderCleanup, AFolderSwappedInAfterItsCopiesWentStays) {
  for (const char* top : {"A", "B"}) {
    tree_.File(std::string(top) + "/f", "f");
    tree_.File(std::string(top) + "/sub/g", "gg");
  }
  tree_.File("own.txt", "own");
  const std::vector<FolderCopySet> sets = ScanFolders(engine_, {tree_.Root()});
  ASSERT_THAT(SetPaths(tree_, sets), ElementsAre(ElementsAre("A", "B")));
  const std::size_t a = sets[0].folders[0].path == tree_.Path("A") ? 0 : 1;
  CleanupHooks hooks;
  hooks.progress = [&](const CleanupProgress& progress) {
    if (progress.done != progress.total) return;
    std::filesystem::rename(NativePath(tree_.Path("B/sub")), NativePath(tree_.Path("emptied")));
    tree_.Folder("B/sub");
  };

  const FolderCleanupResult result =
      CleanUpFolders(engine_.Groups(), sets, {a}, CleanupAction::Delete, {}, hooks);

  EXPECT_EQ(result.copies.copiesDone, 2u);
  EXPECT_EQ(result.foldersRemoved, 0u);
  ASSERT_EQ(result.foldersLeft.size(), 1u);
  EXPECT_EQ(result.foldersLeft[0].path, tree_.Path("B"));
  EXPECT_TRUE(Exists(tree_.Path("B/sub")));
  EXPECT_TRUE(Exists(tree_.Path("emptied")));
}

// Sets may overlap: {P1, P2} and {P1/q, R/q}, as P2/q shows through P2. Keeping P2 and P1/q
// asks for P1/q both to go and to stay; whichever set comes first, a copy one set keeps never
// goes by the other, so two copies of x are left.
TEST_F(FolderCleanup, ACopyKeptByOneSetNeverGoesByAnother) {
  for (const char* top : {"P1", "P2"}) {
    tree_.File(std::string(top) + "/a", "a");
    tree_.File(std::string(top) + "/q/x", "x");
  }
  tree_.File("R/q/x", "x");
  tree_.File("R/own", "r");
  const std::vector<FolderCopySet> sets = ScanFolders(engine_, {tree_.Root()});
  ASSERT_THAT(SetPaths(tree_, sets),
              ElementsAre(ElementsAre("P1", "P2"),
                          ElementsAre(WithSeparators("P1/q"), WithSeparators("P2/q"),
                                      WithSeparators("R/q"))));
  FolderKeeps keeps;
  for (const FolderCopySet& set : sets) {
    const bool outer = set.folders[0].files == 2;
    const std::string stays = tree_.Path(outer ? "P2" : "P1/q");
    for (std::size_t f = 0; f < set.folders.size(); ++f) {
      if (set.folders[f].path == stays) keeps.emplace_back(f);
    }
  }
  ASSERT_EQ(keeps.size(), 2u);

  const FolderCleanupResult result =
      CleanUpFolders(engine_.Groups(), sets, keeps, CleanupAction::Delete);

  EXPECT_THAT(result.copies.notCleaned, IsEmpty());
  EXPECT_TRUE(Exists(tree_.Path("P2/q/x")));
  EXPECT_TRUE(Exists(tree_.Path("P2/a")));
  EXPECT_FALSE(Exists(tree_.Path("P1/a")));
  EXPECT_EQ(int{Exists(tree_.Path("P1/q/x"))} + int{Exists(tree_.Path("R/q/x"))}, 1);
}

}  // namespace
}  // namespace corvane::testing
