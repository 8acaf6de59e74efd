// Cleaning up every group at once: what stays, what goes where, and what is left alone.

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "tests/engine/action_names.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Each test's trash is its own: the home trash lies in its tree.
class Cleanup : public ::testing::Test {
 protected:
  // The tests build small trees of identical files, scan them with ScanEngine, and then clean up
  // with CleanUp, or with PlanCleanup followed by CleanUpAsPlanned. They check three things
  // afterwards: the returned result, the files on disk and the engine's index. The order is always
  // scan, then any change to the tree, then clean up, because the run compares what it finds with
  // what the scan recorded. Copies acted on leave the index, and a group left with a single
  // location leaves it too. The fixture points XDG_DATA_HOME into its own tree, so moves to the
  // trash land under data/Trash there.
  std::string TrashFiles() const { return data_.Path("data/Trash/files"); }

  // Scans the named folders of a tree, one root each.
  static void Scan(const TempTree& tree, ScanEngine& engine,
                   const std::vector<std::string>& folders) {
    std::vector<std::string> roots;
    for (const std::string& folder : folders) roots.push_back(tree.Path(folder));
    // The second argument takes the engine's default options; the hard-link test passes {.anyName
    // = true} instead.
    engine.Run(roots, {});
  }

  TempTree data_;
  // This must be declared after data_, because members are built in declaration order and this
  // initializer calls data_.Path.
  const ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.Path("data")};
};

// ShareSpace is left out; the switch below points to block_sharing_test for it.
constexpr CleanupAction kActions[] = {CleanupAction::MoveToTrash, CleanupAction::Delete,
                                      CleanupAction::HardLink};

TEST_F(Cleanup, ActsOnEveryCopyButTheKeptOneInEachGroup) {
  for (const CleanupAction action : kActions) {
    SCOPED_TRACE(ActionName(action));
    TempTree tree;
    ScanEngine engine;
    for (const char* folder : {"A", "B", "C"}) tree.File(std::string(folder) + "/x.txt", "xxxx");
    for (const char* folder : {"A", "B"}) tree.File(std::string(folder) + "/y.txt", "yy");
    tree.File("A/z.txt", "zz");
    tree.File("C/z.txt", "zz");  // no copy in B: left alone
    Scan(tree, engine, {"A", "B", "C"});
    ASSERT_EQ(engine.Groups().Count(), 3u);
    const KeepRule rule{KeepRule::Kind::Below, tree.Path("B")};

    // The rule keeps the copy under B, and a group with no copy there is not counted. x loses A
    // and C (4 + 4 bytes), y loses A (2 bytes) and z is skipped, giving 3 copies in 2 groups and
    // 10 bytes.
    const CleanupSummary summary = SummarizeCleanup(engine.Groups(), rule);
    EXPECT_EQ(summary.copies, 3u);
    EXPECT_EQ(summary.groups, 2u);
    EXPECT_EQ(summary.bytes, 4 + 4 + 2);

    std::vector<CleanupProgress> progress;
    const CleanupResult result = CleanUp(
        engine.Groups(), rule, action, {[&](const CleanupProgress& p) { progress.push_back(p); }});

    EXPECT_THAT(result.notCleaned, IsEmpty());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.copiesDone, 3u);
    EXPECT_EQ(result.bytesFreed, 10);
    // Progress is reported once per copy, so three reports, the last with done equal to total.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back().done, 3u);
    EXPECT_EQ(progress.back().total, 3u);
    // x and y drop out of the index once only their B copy is left; z is untouched and keeps both
    // locations.
    EXPECT_THAT(GroupPaths(engine.Groups()),
                ElementsAre(ElementsAre(tree.Path("A/z.txt"), tree.Path("C/z.txt"))));
    EXPECT_EQ(engine.FilesFound(), 1);
    for (const char* gone : {"A/x.txt", "C/x.txt", "A/y.txt"}) {
      const std::string path = tree.Path(gone);
      const std::string kept = tree.Path(std::string("B/") + fs::path(gone).filename().string());
      EXPECT_TRUE(Exists(kept));
      switch (action) {
        case CleanupAction::MoveToTrash:
        case CleanupAction::Delete:
          EXPECT_FALSE(Exists(path)) << gone;
          break;
        case CleanupAction::HardLink:
          EXPECT_EQ(Inode(path), Inode(kept)) << gone;
          break;
        case CleanupAction::ShareSpace:  // on file systems of its own: see block_sharing_test
          break;
      }
    }
    // Both A/x.txt and C/x.txt reach the same trash, so the second is stored as x.2.txt; the file
    // exists only for MoveToTrash.
    EXPECT_EQ(Exists(TrashFiles() + "/x.2.txt"), action == CleanupAction::MoveToTrash);
    // The data folder is cleared, so the next action starts with an empty trash.
    fs::remove_all(data_.Path("data"));
  }
}

// What happened between the scan and the clean-up, for every action: copy B and the kept copy A.
TEST_F(Cleanup, LeavesAloneWhatChangedSinceTheScan) {
  struct Case {
    const char* what;
    std::function<void(const TempTree&)> change;
    // A second entry appears only when the kept copy changed, because then C is left as well.
    std::vector<LeftBecause> because;  // for B and C, in order; nothing: cleaned
    std::error_code error;             // for B
  };
  const std::vector<Case> cases = {
      {"copy written to",
       [](const TempTree& t) { t.File("B/name.txt", "the same, and more"); },
       {LeftBecause::ChangedSinceScan},
       {}},
      {"copy replaced by a link",
       [](const TempTree& t) {
         fs::remove(t.Path("B/name.txt"));
         // B's name becomes a symbolic link to A's file, so the content still matches but the
         // entry is no longer a plain file.
         t.Symlink(t.Path("A/name.txt"), "B/name.txt");
       },
       {LeftBecause::NotPlainFile},
       {}},
      {"copy's folder replaced by a link",
       [](const TempTree& t) {
         fs::rename(t.Path("B"), t.Path("elsewhere"));
         // The file itself is untouched; only a folder on its path is now a link, which is still
         // refused as NotPlainFile.
         t.Symlink(t.Path("elsewhere"), "B");
       },
       {LeftBecause::NotPlainFile},
       {}},
      {"copy gone",
       [](const TempTree& t) { fs::remove(t.Path("B/name.txt")); },
       {LeftBecause::SystemRefused},
       std::make_error_code(std::errc::no_such_file_or_directory)},
      {"kept copy written to",
       [](const TempTree& t) { t.File("A/name.txt", "the same, and more"); },
       {LeftBecause::KeptCopyChanged, LeftBecause::KeptCopyChanged},
       {}},
      {"kept copy's folder replaced by a link",
       [](const TempTree& t) {
         fs::rename(t.Path("A"), t.Path("elsewhere"));
         t.Symlink(t.Path("elsewhere"), "A");
       },
       {LeftBecause::KeptCopyChanged, LeftBecause::KeptCopyChanged},
       {}},
  };
  for (const CleanupAction action : kActions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ActionName(action)) + ": " + c.what);
      TempTree tree;
      ScanEngine engine;
      for (const char* folder : {"A", "B", "C"}) {
        tree.File(std::string(folder) + "/name.txt", "the same");
      }
      Scan(tree, engine, {"A", "B", "C"});
      ASSERT_EQ(engine.Groups().Count(), 1u);
      // This is read before the change, because rename keeps the inode, and it is later used to
      // tell whether C was linked to A.
      const ino_t keptInode = Inode(tree.Path("A/name.txt"));
      c.change(tree);

      // An empty KeepRule keeps the first location, A here; B stays at index 1, as checked below.
      const CleanupResult result = CleanUp(engine.Groups(), {}, action);

      ASSERT_EQ(result.notCleaned.size(), c.because.size());
      EXPECT_EQ(result.notCleaned[0].path, tree.Path("B/name.txt"));
      EXPECT_EQ(result.notCleaned[0].because, c.because[0]);
      // When the kept copy changed, no system error is compared.
      if (c.because[0] != LeftBecause::KeptCopyChanged) {
        EXPECT_EQ(result.notCleaned[0].error, c.error);
      }
      const bool keptChanged = c.because.size() == 2;
      // One copy goes (C) unless the kept copy changed, in which case none do.
      EXPECT_EQ(result.copiesDone, keptChanged ? 0u : 1u);
      // C went unless the kept copy changed; B keeps its place.
      EXPECT_EQ(engine.Groups()[0].LocationCount(), keptChanged ? 3u : 2u);
      EXPECT_EQ(engine.Groups()[0].FullPath(1), tree.Path("B/name.txt"));
      // Without a change to the kept copy, C is either gone or, for HardLink, shares A's inode, so
      // this is false. With the change, C still exists with its own inode, so this is true.
      EXPECT_EQ(Exists(tree.Path("C/name.txt")) && Inode(tree.Path("C/name.txt")) != keptInode,
                keptChanged);
      EXPECT_TRUE(Exists(tree.Path("A/name.txt")));
    }
  }
}

TEST_F(Cleanup, RefusesHardLinksAcrossFileSystems) {
  // /dev/shm is only a likely second file system; the device check below confirms it.
  if (!fs::exists("/dev/shm")) GTEST_SKIP() << "no second file system at /dev/shm";
  TempTree here;
  TempTree there("/dev/shm");
  here.File("A/name.txt", "the same");
  there.File("B/name.txt", "the same");
  ScanEngine engine;
  engine.Run({here.Path("A"), there.Path("B")}, {});
  ASSERT_EQ(engine.Groups().Count(), 1u);
  // The devices recorded at scan time decide whether the two copies really lie on different file
  // systems.
  if (engine.Groups()[0].Identity(0).device == engine.Groups()[0].Identity(1).device) {
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }

  const CleanupResult result = CleanUp(engine.Groups(), {}, CleanupAction::HardLink);

  ASSERT_EQ(result.notCleaned.size(), 1u);
  EXPECT_EQ(result.notCleaned[0].because, LeftBecause::OtherFileSystem);
  EXPECT_EQ(result.notCleaned[0].error, std::errc::cross_device_link);
  EXPECT_EQ(engine.Groups()[0].LocationCount(), 2u);
  // B keeps the inode recorded at scan time, so no link was made.
  EXPECT_EQ(Inode(there.Path("B/name.txt")), engine.Groups()[0].Identity(1).inode);
}

// One name of a file that keeps another name elsewhere frees nothing when it goes.
TEST_F(Cleanup, ANameWhoseFileHasOtherNamesFreesNothing) {
  for (const CleanupAction action : {CleanupAction::Delete, CleanupAction::HardLink}) {
    SCOPED_TRACE(ActionName(action));
    TempTree tree;
    tree.File("a/x.bin", "held twice");
    tree.Folder("b");
    // a/x.bin and b/y.bin are two names of one inode, and c/z.bin is a separate file with the same
    // bytes.
    fs::create_hard_link(tree.Path("a/x.bin"), tree.Path("b/y.bin"));
    tree.File("c/z.bin", "held twice");
    ScanEngine engine;
    engine.Run({tree.Path("a"), tree.Path("b"), tree.Path("c")}, {.anyName = true});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    // With anyName, the two names of one file count as a single location, so the group has 2
    // locations rather than 3.
    ASSERT_EQ(engine.Groups()[0].LocationCount(), 2u);

    const CleanupResult result =
        CleanUp(engine.Groups(), {KeepRule::Kind::Below, tree.Path("c")}, action);

    EXPECT_EQ(result.copiesDone, 1u);
    EXPECT_EQ(result.bytesFreed, 0);
  }
}

// A folder that takes new names but gives none up: each action is refused with the system's
// reason, and no name of ours is left in it.
TEST_F(Cleanup, AnAppendOnlyFolderKeepsItsCopyAndNoNameOfOurs) {
  for (const CleanupAction action : kActions) {
    SCOPED_TRACE(ActionName(action));
    TempTree tree;
    tree.File("A/name.txt", "the same");
    tree.File("B/name.txt", "the same");
    ScanEngine engine;
    Scan(tree, engine, {"A", "B"});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    // The path is single-quoted for the shell, and the error output is discarded because a failure
    // is handled by the skip below.
    const std::string chattr = "chattr +a '" + tree.Path("B") + "' 2>/dev/null";
    if (std::system(chattr.c_str()) != 0) {
      GTEST_SKIP() << "chattr +a refused: needs root and a file system with append-only folders";
    }

    const CleanupResult result = CleanUp(engine.Groups(), {}, action);
    std::vector<std::string> names;
    // The folder is listed before the flag is lifted, so the listing shows what the clean-up left
    // in it.
    for (const auto& entry : fs::directory_iterator(tree.Path("B"))) {
      names.push_back(entry.path().filename().string());
    }
    // Lifted so that the temporary tree can be removed; a failure shows there.
    if (std::system(("chattr -a '" + tree.Path("B") + "'").c_str()) != 0) {
      ADD_FAILURE() << "chattr -a failed";
    }

    ASSERT_EQ(result.notCleaned.size(), 1u);
    EXPECT_EQ(result.notCleaned[0].because, LeftBecause::SystemRefused);
    EXPECT_EQ(result.notCleaned[0].error, std::errc::operation_not_permitted);
    // No trash destination is reported, because the move did not happen.
    EXPECT_EQ(result.notCleaned[0].movedTo, "");
    // Only the original name remains, so no name made during the attempt survived in B.
    EXPECT_THAT(names, ElementsAre("name.txt"));
    // For HardLink this shows that B was not replaced by a link to A.
    EXPECT_NE(Inode(tree.Path("B/name.txt")), Inode(tree.Path("A/name.txt")));
    // The trash info folder may never have been made; if it was, no record of a move may remain in
    // it.
    if (fs::exists(data_.Path("data/Trash/info"))) {
      EXPECT_TRUE(fs::is_empty(data_.Path("data/Trash/info")));
    }
  }
}

// A protected copy is never acted on, may stay, and a group wholly protected is left out.
TEST_F(Cleanup, NeverTouchesACopyInAProtectedFolder) {
  TempTree tree;
  ScanEngine engine;
  for (const char* folder : {"A", "P", "C"}) tree.File(std::string(folder) + "/x.txt", "xxxx");
  tree.File("P/y.txt", "yy");
  tree.File("P/inner/y.txt", "yy");
  tree.File("P/z.txt", "zz");
  tree.File("C/z.txt", "zz");
  Scan(tree, engine, {"A", "P", "C"});
  ASSERT_EQ(engine.Groups().Count(), 3u);
  // The trailing slash marks P as a folder prefix.
  const ProtectedFolders protectedFolders({tree.Path("P") + "/"});

  const CleanupPlan plan = PlanCleanup(engine.Groups(), {}, protectedFolders);

  // x: A stays, P is protected, C goes. y: every copy protected. z: P's copy, protected, stays.
  ASSERT_EQ(plan.groups.size(), 2u);
  // x keeps A at index 0 and acts only on C at index 2, because P's copy at index 1 is protected.
  EXPECT_EQ(plan.groups[0].kept, 0u);
  EXPECT_THAT(plan.groups[0].going, ElementsAre(2u));
  // z's kept copy is P's even though the default rule would keep the first location, because a
  // protected copy must stay.
  EXPECT_EQ(engine.Groups()[plan.groups[1].group].FullPath(plan.groups[1].kept),
            tree.Path("P/z.txt"));
  // Two copies go: C/x.txt and C/z.txt; group y is wholly protected and is not in the plan.
  EXPECT_EQ(SummarizePlan(engine.Groups(), plan).copies, 2u);

  const CleanupResult result = CleanUpAsPlanned(engine.Groups(), plan, CleanupAction::Delete);

  EXPECT_EQ(result.copiesDone, 2u);
  EXPECT_THAT(result.notCleaned, IsEmpty());
  for (const char* stays : {"A/x.txt", "P/x.txt", "P/y.txt", "P/inner/y.txt", "P/z.txt"}) {
    EXPECT_TRUE(Exists(tree.Path(stays))) << stays;
  }
  EXPECT_FALSE(Exists(tree.Path("C/x.txt")));
  EXPECT_FALSE(Exists(tree.Path("C/z.txt")));
  // x keeps A and P, so it stays in the index; y is untouched; z has a single location left and
  // drops out.
  EXPECT_THAT(GroupPaths(engine.Groups()),
              ElementsAre(ElementsAre(tree.Path("A/x.txt"), tree.Path("P/x.txt")),
                          UnorderedElementsAre(tree.Path("P/y.txt"), tree.Path("P/inner/y.txt"))));
}

// A plan changed by hand is carried out as it stands; entries that do not fit the index are not.
TEST_F(Cleanup, ActsOnExactlyThePlannedCopies) {
  TempTree tree;
  ScanEngine engine;
  for (const char* folder : {"A", "B", "C"}) tree.File(std::string(folder) + "/x.txt", "xxxx");
  for (const char* folder : {"A", "B"}) tree.File(std::string(folder) + "/y.txt", "yy");
  Scan(tree, engine, {"A", "B", "C"});
  ASSERT_EQ(engine.Groups().Count(), 2u);
  CleanupPlan plan;
  plan.groups = {
      {0, 2, {0}},     // keep C's x, act on A's, leave B's
      {0, 1, {0}},     // the same group again
      {1, 0, {0}},     // the kept copy among those going
      {1, 1, {0, 0}},  // a copy twice
      {1, 0, {5}},     // no such location
      {7, 0, {1}},     // no such group
  };

  const CleanupResult result = CleanUpAsPlanned(engine.Groups(), plan, CleanupAction::Delete);

  // Only the first entry is carried out; each later entry acts on nothing, as the count of one
  // shows.
  EXPECT_EQ(result.copiesDone, 1u);
  EXPECT_FALSE(Exists(tree.Path("A/x.txt")));
  for (const char* stays : {"B/x.txt", "C/x.txt", "A/y.txt", "B/y.txt"}) {
    EXPECT_TRUE(Exists(tree.Path(stays))) << stays;
  }
  EXPECT_THAT(GroupPaths(engine.Groups()),
              ElementsAre(ElementsAre(tree.Path("B/x.txt"), tree.Path("C/x.txt")),
                          ElementsAre(tree.Path("A/y.txt"), tree.Path("B/y.txt"))));
}

TEST_F(Cleanup, ACancelKeepsWhatWasDoneAndStops) {
  TempTree tree;
  ScanEngine engine;
  for (const char* name : {"g0", "g1", "g2", "g3", "g4"}) {
    // Each file holds its own name, so every name forms its own group of two, A and B.
    tree.File(std::string("A/") + name, name);
    tree.File(std::string("B/") + name, name);
  }
  Scan(tree, engine, {"A", "B"});
  ASSERT_EQ(engine.Groups().Count(), 5u);
  std::atomic<bool> cancel{false};
  std::size_t total = 0;
  const CleanupHooks hooks{[&](const CleanupProgress& p) {
                             total = p.total;
                             // The flag is raised after the second copy, and the run checks it
                             // before acting on the next.
                             if (p.done == 2) cancel = true;
                           },
                           &cancel};

  const CleanupResult result = CleanUp(engine.Groups(), {}, CleanupAction::Delete, hooks);

  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.copiesDone, 2u);
  // The total counts all five planned copies, not only those done.
  EXPECT_EQ(total, 5u);
  // The two groups that lost B have left the index; three remain with both copies.
  EXPECT_EQ(engine.Groups().Count(), 3u);
  EXPECT_EQ(engine.FilesFound(), 3);
  std::size_t left = 0;
  for (const char* name : {"g0", "g1", "g2", "g3", "g4"}) {
    EXPECT_TRUE(Exists(tree.Path(std::string("A/") + name)));
    left += Exists(tree.Path(std::string("B/") + name)) ? 1u : 0u;
  }
  EXPECT_EQ(left, 3u);
}

// Enough groups that delete and trash act on them in batches, on two threads.
class LargeCleanup : public Cleanup {
 protected:
  // Adding 1000 gives every name four digits, so string order matches group order.
  static std::string Name(std::size_t group) { return "g" + std::to_string(1000 + group); }

  // Copies of `groups` files in A and B, scanned.
  static void MakeAndScan(const TempTree& tree, ScanEngine& engine, std::size_t groups) {
    for (std::size_t group = 0; group < groups; ++group) {
      for (const char* folder : {"A/", "B/"}) tree.File(folder + Name(group), Name(group));
    }
    Scan(tree, engine, {"A", "B"});
    ASSERT_EQ(engine.Groups().Count(), groups);
  }
};

TEST_F(LargeCleanup, CopiesActedOnByTwoThreadsAreTakenInInPlanOrder) {
  constexpr std::size_t kManyGroups = 300;
  for (const CleanupAction action : {CleanupAction::Delete, CleanupAction::MoveToTrash}) {
    SCOPED_TRACE(ActionName(action));
    TempTree tree;
    ScanEngine engine;
    MakeAndScan(tree, engine, kManyGroups);
    // Some copies and some kept copies change after the scan: those copies stay, in the order of
    // their groups in the index.
    std::vector<std::string> left;
    for (const DuplicateGroup& group : engine.Groups()) {
      // The rule keeps A's copy, so location 1 is taken as B's, the one that goes.
      const std::string going = group.FullPath(1);
      const std::string name = fs::path(going).filename().string();
      // For example, g1007 yields 7; 7 mod 50 marks B's copy as changed, and 13 mod 50 marks A's,
      // the kept copy.
      const std::size_t number = std::stoul(name.substr(1)) - 1000;
      if (number % 50 == 7) tree.File("B/" + name, "changed");
      if (number % 50 == 13) tree.File("A/" + name, "changed");
      if (number % 50 == 7 || number % 50 == 13) left.push_back(going);
    }
    // 300 groups give 6 of each residue, so 12 groups have a copy left.
    ASSERT_EQ(left.size(), 12u);
    std::size_t progressCalls = 0;
    const CleanupResult result =
        CleanUp(engine.Groups(), {KeepRule::Kind::Below, tree.Path("A")}, action,
                {[&](const CleanupProgress& p) { progressCalls = p.done; }});

    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.copiesDone, kManyGroups - 12);
    // done reaches 300, so copies left alone are counted in progress as well.
    EXPECT_EQ(progressCalls, kManyGroups);
    std::vector<std::string> leftPaths;
    for (const CopyLeft& copy : result.notCleaned) leftPaths.push_back(copy.path);
    // The copies left are listed in index order, even though two threads did the work.
    EXPECT_EQ(leftPaths, left);
    EXPECT_EQ(engine.Groups().Count(), 12u);
    for (std::size_t group = 0; group < kManyGroups; ++group) {
      const bool stays = group % 50 == 7 || group % 50 == 13;
      EXPECT_EQ(Exists(tree.Path("B/" + Name(group))), stays) << group;
      EXPECT_TRUE(Exists(tree.Path("A/" + Name(group)))) << group;
    }
  }
}

TEST_F(LargeCleanup, ACancelStopsBeforeTheNextBatchAndKeepsWhatWasDone) {
  constexpr std::size_t kManyGroups = 2500;
  TempTree tree;
  ScanEngine engine;
  MakeAndScan(tree, engine, kManyGroups);
  std::atomic<bool> cancel{false};
  // The flag is set at the first report, so the run stops after some copies but before all of
  // them.
  const CleanupHooks hooks{[&](const CleanupProgress&) { cancel = true; }, &cancel};

  const CleanupResult result = CleanUp(engine.Groups(), {KeepRule::Kind::Below, tree.Path("A")},
                                       CleanupAction::Delete, hooks);

  EXPECT_TRUE(result.cancelled);
  ASSERT_GT(result.copiesDone, 0u);
  ASSERT_LT(result.copiesDone, kManyGroups);
  std::size_t leftInB = 0;
  for (std::size_t group = 0; group < kManyGroups; ++group) {
    EXPECT_TRUE(Exists(tree.Path("A/" + Name(group)))) << group;
    if (Exists(tree.Path("B/" + Name(group)))) ++leftInB;
  }
  // Every B copy is either gone and counted in copiesDone, or still on disk with its group still
  // in the index.
  EXPECT_EQ(leftInB, kManyGroups - result.copiesDone);
  EXPECT_EQ(engine.Groups().Count(), kManyGroups - result.copiesDone);
  EXPECT_EQ(static_cast<std::size_t>(engine.FilesFound()), kManyGroups - result.copiesDone);
}

}  // namespace
}  // namespace corvane::testing
