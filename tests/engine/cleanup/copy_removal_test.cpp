// Deleting chosen copies: what leaves the disk, what stays in the index, and what is refused.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/cleanup/copy_removal.h"
#include "engine/platform/deletion.h"
#include "engine/platform/trash.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scans the named folders of a tree, one root each, so that the copies of a file stand in the
// group in the order of the folders.
// One copy of name.txt in each folder, scanned in the order given: one group.
void ScanCopiesIn(const TempTree& tree, ScanEngine& engine,
                  const std::vector<std::string>& folders) {
  std::vector<std::string> roots;
  for (const std::string& folder : folders) {
    // Writing the same bytes into every folder is what puts all the copies into a single group,
    // which each caller then asserts with Count() == 1.
    tree.File(folder + "/name.txt", "the same content");
    roots.push_back(tree.Path(folder));
  }
  engine.Run(roots, {});
}

// The fixture's tree and engine last for one test; tests that need a fresh scan per case build
// their own TempTree and ScanEngine inside the loop instead.
class CopyRemoval : public ::testing::Test {
 protected:
  // One copy of `name` in each folder, all with the same content.
  void ScanCopies(const std::vector<std::string>& folders, const std::string& name = "name.txt") {
    std::vector<std::string> roots;
    for (const std::string& folder : folders) {
      tree_.File(folder + "/" + name, "the same content");
      roots.push_back(tree_.Path(folder));
    }
    engine_.Run(roots, {});
  }

  // Returns the engine's own index by reference, so whatever RemoveCopies changes is seen by later
  // calls to Groups() and FoldersOf().
  DuplicateIndex& Groups() { return engine_.Groups(); }

  RemovalResult Remove(std::size_t group, const std::vector<std::size_t>& chosen) {
    // Uses the overload without hooks or a trash; the tests expect the copies it takes to be gone
    // from disk.
    return RemoveCopies(Groups(), group, chosen);
  }

  // The folders of a group, relative to the tree.
  std::vector<std::string> FoldersOf(std::size_t group) {
    std::vector<std::string> folders;
    // Reads Groups()[group] afresh on each pass, so the result reflects the index after a removal.
    // Each folder is cut to its last component, so a copy in the temporary tree's A reads as "A".
    for (std::size_t i = 0; i < Groups()[group].LocationCount(); ++i) {
      folders.push_back(
          std::filesystem::path(std::string(Groups()[group].Folder(i))).filename().string());
    }
    return folders;
  }

  // Full path of the copy in `folder`, for checking the disk directly rather than the index.
  std::string Copy(const std::string& folder, const std::string& name = "name.txt") const {
    return tree_.Path(folder + "/" + name);
  }

  TempTree tree_;
  ScanEngine engine_;
};

TEST_F(CopyRemoval, DeletesTheChosenCopiesAndKeepsTheOthersInOrder) {
  struct Case {
    std::vector<std::string> folders;
    std::vector<std::size_t> chosen;
    RemovalOutcome outcome;
    // Folder letters expected in the group after removal, in group order; empty when the group is
    // dropped.
    std::vector<std::string> remaining;  // in the group, when kept
  };
  // {2, 0} gives the same result as {0, 2}, so the order of chosen indices does not matter. Taking
  // one of two copies leaves a lone copy, so the group is dropped. Taking none deletes nothing and
  // keeps all three copies.
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, {1}, RemovalOutcome::Kept, {"A", "C"}},
      {{"A", "B", "C", "D"}, {0, 2}, RemovalOutcome::Kept, {"B", "D"}},
      {{"A", "B", "C", "D"}, {2, 0}, RemovalOutcome::Kept, {"B", "D"}},
      {{"A", "B"}, {0}, RemovalOutcome::Dropped, {}},
      {{"A", "B", "C"}, {}, RemovalOutcome::Kept, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    TempTree tree;
    ScanEngine engine;
    ScanCopiesIn(tree, engine, c.folders);
    ASSERT_EQ(engine.Groups().Count(), 1u);
    // Labels each case by its chosen indices and copy count, such as "{ 1 } of 3".
    SCOPED_TRACE(::testing::PrintToString(c.chosen) + " of " + std::to_string(c.folders.size()));

    const RemovalResult result = RemoveCopies(engine.Groups(), 0, c.chosen);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_THAT(result.notDeleted, IsEmpty());
    for (std::size_t i = 0; i < c.folders.size(); ++i) {
      // A copy must be gone exactly when its index was chosen. For {0, 2} of A..D, A and C are
      // gone while B and D stay.
      const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), i) != c.chosen.end();
      EXPECT_EQ(Exists(tree.Path(c.folders[i] + "/name.txt")), !chosen) << c.folders[i];
    }
    if (c.outcome == RemovalOutcome::Dropped) {
      // With its only group dropped, the index is empty and FilesFound falls to 0. FilesFound
      // follows the number of groups, as the five-group test below shows.
      EXPECT_EQ(engine.Groups().Count(), 0u);
      EXPECT_EQ(engine.FilesFound(), 0);
    } else {
      std::vector<std::string> remaining;
      for (std::size_t i = 0; i < engine.Groups()[0].LocationCount(); ++i) {
        remaining.push_back(tree.Path(c.remaining.at(i)));
        EXPECT_EQ(engine.Groups()[0].Folder(i), remaining.back());
      }
      EXPECT_EQ(remaining.size(), c.remaining.size());
      EXPECT_EQ(engine.FilesFound(), 1);
    }
  }
}

// Five groups, g0 to g4, each with one copy in A and one in B; the middle group is dropped.
TEST_F(CopyRemoval, ADroppedGroupLetsTheGroupsBehindItMoveUp) {
  std::vector<std::string> roots = {tree_.Path("A"), tree_.Path("B")};
  for (const char* name : {"g0", "g1", "g2", "g3", "g4"}) {
    // Each file's content is its own name, so only the two copies of the same name match, giving
    // five separate groups.
    tree_.File(std::string("A/") + name, name);
    tree_.File(std::string("B/") + name, name);
  }
  engine_.Run(roots, {});
  ASSERT_EQ(Groups().Count(), 5u);
  // Lists the group names in the index's current order. The test captures that order instead of
  // assuming g0..g4.
  const auto names = [&] {
    std::vector<std::string> listed;
    for (const DuplicateGroup& group : Groups()) listed.emplace_back(group.FileName());
    return listed;
  };
  std::vector<std::string> expected = names();
  const std::string dropped = expected[2];
  // The expected order after the drop: the third group is gone and the two behind it each move up
  // one place.
  expected.erase(expected.begin() + 2);

  // Whoever shows the groups hears of the drop while the group is still there, and after.
  std::vector<std::size_t> countsHeard;
  GroupDropHooks hooks;
  // Called while the group is still in the index, so it records the group's index 2 and the count
  // 5. The dropped hook then records 4, giving {2, 5, 4}.
  hooks.aboutToDrop = [&](std::size_t group) {
    countsHeard.push_back(group);
    countsHeard.push_back(Groups().Count());
  };
  hooks.dropped = [&] { countsHeard.push_back(Groups().Count()); };
  const std::vector<std::size_t> chosen = {0};
  // Taking copy 0 leaves group 2 with one copy, which is what drops it.
  EXPECT_EQ(RemoveCopies(Groups(), 2, chosen, hooks).outcome, RemovalOutcome::Dropped);

  EXPECT_EQ(countsHeard, (std::vector<std::size_t>{2, 5, 4}));
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(engine_.FilesFound(), 4);
  // Copy 0 is the one in A because A is the first root scanned; B's copy stays on disk even though
  // its group is gone.
  EXPECT_FALSE(Exists(tree_.Path("A/" + dropped)));
  EXPECT_TRUE(Exists(tree_.Path("B/" + dropped)));
}

TEST_F(CopyRemoval, RefusesToDeleteEveryCopy) {
  ScanCopies({"A", "B", "C"});

  // All three copies are chosen, in scrambled order. The whole call is refused: nothing is deleted
  // and the group keeps A, B and C.
  const RemovalResult result = Remove(0, {2, 0, 1});

  EXPECT_EQ(result.outcome, RemovalOutcome::Refused);
  EXPECT_EQ(result.refusal, RemovalRefusal::EveryCopyChosen);
  EXPECT_THAT(FoldersOf(0), ElementsAre("A", "B", "C"));
  for (const char* folder : {"A", "B", "C"}) EXPECT_TRUE(Exists(Copy(folder))) << folder;

  // The index holds only group 0, so index 1 is refused as NoSuchGroup rather than treated as an
  // error on some copy.
  const RemovalResult gone = Remove(1, {0});
  EXPECT_EQ(gone.outcome, RemovalOutcome::Refused);
  EXPECT_EQ(gone.refusal, RemovalRefusal::NoSuchGroup);
}

// The trash takes the chosen copies by the same rules; the desktop can put each one back.
TEST_F(CopyRemoval, MovesTheChosenCopiesToTheTrashByTheSameRules) {
  ScanCopies({"A", "B", "C"});
  // The trash follows the freedesktop.org layout: files/ holds the moved copy and info/ holds its
  // .trashinfo record.
  platform::Trash trash(tree_.Path("data/Trash"));

  // The every-copy rule is checked before anything moves, so nothing reaches files/.
  const RemovalResult everyCopy =
      RemoveCopies(Groups(), 0, std::vector<std::size_t>{0, 1, 2}, trash);
  EXPECT_EQ(everyCopy.refusal, RemovalRefusal::EveryCopyChosen);
  EXPECT_FALSE(Exists(tree_.Path("data/Trash/files/name.txt")));

  const RemovalResult result = RemoveCopies(Groups(), 0, std::vector<std::size_t>{1}, trash);

  EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
  EXPECT_THAT(result.notDeleted, IsEmpty());
  EXPECT_THAT(FoldersOf(0), ElementsAre("A", "C"));
  EXPECT_FALSE(Exists(Copy("B")));
  EXPECT_TRUE(Exists(tree_.Path("data/Trash/files/name.txt")));
  EXPECT_TRUE(Exists(tree_.Path("data/Trash/info/name.txt.trashinfo")));

  // The last but one copy: the group is dropped, the other copy stays on disk.
  EXPECT_EQ(RemoveCopies(Groups(), 0, std::vector<std::size_t>{0}, trash).outcome,
            RemovalOutcome::Dropped);
  // After B went to the trash the group held A and C, so location 0 is now A. That leaves C alone,
  // and the group is dropped.
  EXPECT_FALSE(Exists(Copy("A")));
  EXPECT_TRUE(Exists(Copy("C")));
  // name.txt already occupies files/, so the second copy with that name is stored as name.2.txt.
  EXPECT_TRUE(Exists(tree_.Path("data/Trash/files/name.2.txt")));
}

// A file system without a usable trash: the copy stays, in its group, and is never deleted.
TEST_F(CopyRemoval, ACopyWithNoTrashToGoToStaysAndIsReported) {
  ScanCopies({"A", "B", "C"});
  // A plain file stands where the trash's parent folder should be. Creating the trash therefore
  // fails with not_a_directory.
  tree_.File("not-a-folder", "");
  platform::Trash trash(tree_.Path("not-a-folder/Trash"));

  // Neither chosen copy can be moved. Both are reported as NoTrash in the order they were chosen,
  // and neither is deleted as a fallback.
  const RemovalResult result = RemoveCopies(Groups(), 0, std::vector<std::size_t>{1, 2}, trash);

  EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
  ASSERT_EQ(result.notDeleted.size(), 2u);
  EXPECT_EQ(result.notDeleted[0].path, Copy("B"));
  EXPECT_EQ(result.notDeleted[0].because, LeftBecause::NoTrash);
  EXPECT_EQ(result.notDeleted[0].error, std::errc::not_a_directory);
  EXPECT_EQ(result.notDeleted[1].path, Copy("C"));
  EXPECT_THAT(FoldersOf(0), ElementsAre("A", "B", "C"));
  for (const char* folder : {"A", "B", "C"}) EXPECT_TRUE(Exists(Copy(folder))) << folder;
}

// B's copy differs from the others only in letter case, yet the scan groups all three, and the
// group takes its name from A's copy.
TEST_F(CopyRemoval, DeletesACopyUnderItsOwnLetterCase) {
  tree_.File("A/Report.txt", "text");
  tree_.File("B/REPORT.TXT", "text");
  tree_.File("C/Report.txt", "text");
  engine_.Run({tree_.Path("A"), tree_.Path("B"), tree_.Path("C")}, {});
  ASSERT_EQ(Groups()[0].FileName(), "Report.txt");

  const RemovalResult result = Remove(0, {1});

  EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
  EXPECT_THAT(result.notDeleted, IsEmpty());
  // The deletion must use the copy's own spelling, REPORT.TXT, not the group's FileName; otherwise
  // B's file would not be found.
  EXPECT_FALSE(Exists(tree_.Path("B/REPORT.TXT")));
  EXPECT_TRUE(Exists(tree_.Path("A/Report.txt")));
  EXPECT_THAT(FoldersOf(0), ElementsAre("A", "C"));
}

// The copy that the system refuses keeps its place; the other chosen copies still go.
TEST_F(CopyRemoval, ACopyInAReadOnlyFolderStaysAndIsReported) {
  ScanCopies({"A", "B", "C"});
  ::chmod(tree_.Path("A").c_str(), 0777);
  ::chmod(tree_.Path("B").c_str(), 0555);
  ::chmod(tree_.Path("C").c_str(), 0777);

  // Permission bits would not stop a privileged process. The lambda returns the number of the
  // first check that failed, or 0 when all pass.
  const int status = RunUnprivileged([&] {
    const RemovalResult result = Remove(0, {1, 2});
    if (result.outcome != RemovalOutcome::Kept) return 1;
    if (result.notDeleted.size() != 1) return 2;
    const CopyLeft& copy = result.notDeleted[0];
    if (copy.path != Copy("B") || copy.because != LeftBecause::SystemRefused) return 3;
    if (copy.error != std::errc::permission_denied) return 4;
    // B keeps its place as location 1 once C is gone; a refused copy is not taken out of the
    // group.
    if (FoldersOf(0) != std::vector<std::string>{"A", "B"}) return 5;
    return 0;
  });

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Exists(Copy("A")));
  EXPECT_TRUE(Exists(Copy("B")));
  EXPECT_FALSE(Exists(Copy("C")));
}

TEST_F(CopyRemoval, ACopyAlreadyGoneIsReportedWithTheSystemsReason) {
  ScanCopies({"A", "B", "C"});
  // B's copy vanishes behind the scan's back. The system's no_such_file_or_directory is reported,
  // and B keeps its place in the group.
  std::filesystem::remove(Copy("B"));

  const RemovalResult result = Remove(0, {1});

  EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
  ASSERT_EQ(result.notDeleted.size(), 1u);
  EXPECT_EQ(result.notDeleted[0].path, Copy("B"));
  EXPECT_EQ(result.notDeleted[0].because, LeftBecause::SystemRefused);
  EXPECT_EQ(result.notDeleted[0].error, std::errc::no_such_file_or_directory);
  EXPECT_THAT(FoldersOf(0), ElementsAre("A", "B", "C"));
}

// What happened to copy B between the scan and the removal, and why it must stay.
TEST_F(CopyRemoval, AChosenCopyThatChangedSinceTheScanIsNotDeleted) {
  struct Case {
    const char* what;
    std::function<void(const TempTree&)> change;
    LeftBecause because;
    // Each case changes B differently; these are the paths below the tree that must survive it.
    std::vector<std::string> untouched;  // paths below the tree that must still be there
  };
  // If the link in B were followed, A's copy would be deleted. If the folder link were followed,
  // the file in elsewhere would be. The last case keeps equal bytes but is still reported as
  // changed, so the check rests on more than content, such as the identity the scan recorded.
  const std::vector<Case> cases = {
      {"replaced by a link to another copy",
       [](const TempTree& tree) {
         std::filesystem::remove(tree.Path("B/name.txt"));
         tree.Symlink(tree.Path("A/name.txt"), "B/name.txt");
       },
       LeftBecause::NotPlainFile,
       {"A/name.txt", "B/name.txt"}},
      {"its folder replaced by a link",
       [](const TempTree& tree) {
         std::filesystem::rename(tree.Path("B"), tree.Path("elsewhere"));
         tree.Symlink(tree.Path("elsewhere"), "B");
       },
       LeftBecause::NotPlainFile,
       {"elsewhere/name.txt"}},
      {"written to",
       [](const TempTree& tree) { tree.File("B/name.txt", "the same content, and more"); },
       LeftBecause::ChangedSinceScan,
       {"B/name.txt"}},
      {"replaced by an equal file",
       [](const TempTree& tree) {
         tree.File("B/new.txt", "the same content");
         std::filesystem::rename(tree.Path("B/new.txt"), tree.Path("B/name.txt"));
       },
       LeftBecause::ChangedSinceScan,
       {"B/name.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    ScanEngine engine;
    tree.File("A/name.txt", "the same content");
    tree.File("B/name.txt", "the same content");
    tree.File("C/name.txt", "the same content");
    engine.Run({tree.Path("A"), tree.Path("B"), tree.Path("C")}, {});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    c.change(tree);

    // C is unchanged and goes, while B stays; the other chosen copies are still processed after
    // one is held back.
    const RemovalResult result = RemoveCopies(engine.Groups(), 0, std::vector<std::size_t>{1, 2});

    EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
    ASSERT_EQ(result.notDeleted.size(), 1u);
    EXPECT_EQ(result.notDeleted[0].path, tree.Path("B/name.txt"));
    EXPECT_EQ(result.notDeleted[0].because, c.because);
    // These copies are held back by the engine's own checks, so no system error is attached.
    EXPECT_FALSE(result.notDeleted[0].error);
    EXPECT_EQ(engine.Groups()[0].LocationCount(), 2u);
    // With C removed, B keeps location 1 after A.
    EXPECT_EQ(engine.Groups()[0].Folder(1), tree.Path("B"));
    EXPECT_FALSE(Exists(tree.Path("C/name.txt")));
    for (const std::string& path : c.untouched) EXPECT_TRUE(Exists(tree.Path(path))) << path;
  }
}

// Nothing is deleted unless some copy that stays is still there as the scan met it.
TEST_F(CopyRemoval, NothingIsDeletedWhenNoCopyThatStaysIsIntact) {
  // Here refusal applies to the whole call: notDeleted stays empty and no chosen copy is touched.
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    std::vector<std::size_t> chosen;
    std::function<void(const TempTree&)> change;
    RemovalOutcome outcome;
  };
  const auto removeA = [](const TempTree& tree) {
    std::filesystem::remove(tree.Path("A/name.txt"));
  };
  const auto growA = [](const TempTree& tree) {
    tree.File("A/name.txt", "the same content, and more");
  };
  // With A, B and C and B chosen, losing A alone is not enough to refuse, because C is still
  // intact as scanned. Losing both A and C is.
  const std::vector<Case> cases = {
      {"the only copy that stays is gone", {"A", "B"}, {1}, removeA, RemovalOutcome::Refused},
      {"the only copy that stays was written to", {"A", "B"}, {1}, growA, RemovalOutcome::Refused},
      {"both copies that stay are gone",
       {"A", "B", "C"},
       {1},
       [](const TempTree& tree) {
         std::filesystem::remove(tree.Path("A/name.txt"));
         std::filesystem::remove(tree.Path("C/name.txt"));
       },
       RemovalOutcome::Refused},
      {"another copy that stays is intact", {"A", "B", "C"}, {1}, removeA, RemovalOutcome::Kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    ScanEngine engine;
    ScanCopiesIn(tree, engine, c.folders);
    ASSERT_EQ(engine.Groups().Count(), 1u);
    c.change(tree);

    const RemovalResult result = RemoveCopies(engine.Groups(), 0, c.chosen);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_THAT(result.notDeleted, IsEmpty());
    // B's copy survives exactly in the refused cases.
    EXPECT_EQ(Exists(tree.Path("B/name.txt")), c.outcome == RemovalOutcome::Refused);
    if (c.outcome == RemovalOutcome::Refused) {
      EXPECT_EQ(result.refusal, RemovalRefusal::NoCopyWouldStay);
      EXPECT_EQ(engine.Groups()[0].LocationCount(), c.folders.size());
    } else {
      EXPECT_EQ(result.refusal, RemovalRefusal::None);
    }
  }
}

// The root folder is written "/" and its files "/name", never "//name".
TEST_F(CopyRemoval, ACopyInTheRootFolderIsReachedWithoutADoubledSlash) {
  // The index is built by hand, without a scan: one entry in folder "/" whose name does not exist,
  // with the identity and creation time of a default NodeStatus.
  DuplicateIndex groups;
  const platform::NodeStatus none;
  groups.AddEntry("corvane-no-such-file", groups.AddFolder("/"),
                  FileFacts{none.identity, none.created});
  // Joining "/" and the name must add no second slash.
  EXPECT_EQ(groups[0].FullPath(0), "/corvane-no-such-file");

  // The deletion layer opens "/" itself and looks up the name in it, without deleting anything.
  const platform::CopyCheck absent =
      platform::CheckCopy("/", "corvane-no-such-file", groups[0].Identity(0));
  // The name is missing under "/", so the check reports a system error carrying
  // no_such_file_or_directory.
  EXPECT_EQ(absent.state, platform::CopyState::SystemError);
  EXPECT_EQ(absent.error, std::errc::no_such_file_or_directory);
  // /tmp is a directory, not a plain file, so it is reported as NotPlainFile even with an empty
  // identity.
  EXPECT_EQ(platform::CheckCopy("/", "tmp", {}).state, platform::CopyState::NotPlainFile);
}

}  // namespace
}  // namespace corvane::testing
