// A run from start to end: roots in order, progress reports, and stopping.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using Groups = std::vector<std::vector<std::string>>;

TEST(ScanRun, RootsAreWalkedInOrderAndAGroupMaySpanThem) {
  TempTree tree;
  tree.File("second/b.txt", "b");
  tree.File("first/a.txt", "a");
  tree.File("first/b.txt", "b");
  tree.File("second/a.txt", "a");
  const Groups groups = ScanGroups({tree.Path("first"), tree.Path("second")});
  // Groups open in the order of the first root's listing; copies follow the order of the roots.
  ASSERT_EQ(groups.size(), 2u);
  for (const auto& group : groups) {
    ASSERT_EQ(group.size(), 2u);
    EXPECT_TRUE(group[0].starts_with(tree.Path("first/")));
    EXPECT_TRUE(group[1].starts_with(tree.Path("second/")));
  }
}

TEST(ScanRun, ARootThatCannotBeListedIsReportedAndTheOthersAreWalked) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  tree.File("plain-file", "not a folder");
  std::vector<std::pair<std::string, std::error_code>> failures;
  ScanHooks hooks;
  hooks.rootFailed = [&](const std::string& root, std::error_code reason) {
    failures.emplace_back(root, reason);
  };
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("missing"), tree.Path("plain-file"), tree.Path("b")}, {},
             hooks);
  EXPECT_EQ(engine.Groups().Count(), 1u);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].first, tree.Path("missing"));
  EXPECT_EQ(failures[0].second, std::errc::no_such_file_or_directory);
  EXPECT_EQ(failures[1].first, tree.Path("plain-file"));
  EXPECT_EQ(failures[1].second, std::errc::not_a_directory);
  const UnreadSummary unread = engine.Unread();
  EXPECT_EQ(unread.folders, 2);
  EXPECT_EQ(unread.files, 0);
  ASSERT_EQ(unread.examples.size(), 2u);
  EXPECT_EQ(unread.examples[0].path, tree.Path("missing"));
  EXPECT_EQ(unread.examples[1].reason, failures[1].second);
}

#ifndef _WIN32  // a folder open on Windows cannot be moved
TEST(ScanRun, ARootMovedAwayDuringTheRunIsCountedAsNotRead) {
  TempTree tree;
  tree.File("root/a/x", "1");
  tree.File("root/b/x", "1");
  const std::string root = tree.Path("root");
  int reports = 0;
  std::uint32_t now = 0;
  ScanHooks hooks;
  hooks.tickCount = [&] { return now += 1000; };
  // The walk's first report comes at its first entry, before any file is handed on.
  hooks.showProgress = [&](const ScanProgress&) {
    if (++reports == 2) std::filesystem::rename(root, tree.Path("elsewhere"));
  };
  ScanEngine engine;
  engine.Run({root}, {}, hooks);
  ASSERT_GT(reports, 2);
  // The copies were no longer where the walk met them.
  EXPECT_EQ(engine.Groups().Count(), 0u);
  const UnreadSummary unread = engine.Unread();
  EXPECT_EQ(unread.folders, 1);
  EXPECT_EQ(unread.files, 0);
  EXPECT_EQ(unread.examples,
            (std::vector<UnreadItem>{
                {root, std::make_error_code(std::errc::no_such_file_or_directory), true, {}}}));

  // A run that reads everything says nothing.
  std::filesystem::rename(tree.Path("elsewhere"), root);
  engine.Run({root}, {});
  EXPECT_EQ(engine.Groups().Count(), 1u);
  EXPECT_FALSE(engine.Unread().Any());
}
#endif

TEST(ScanRun, WhatWasNotReadIsCountedInFullAndTheFirstTwentyAreKept) {
  UnreadItems unread;
  const auto busy = std::make_error_code(std::errc::device_or_resource_busy);
  for (std::uint64_t inode = 1; inode <= 25; ++inode) {
    FileIdentity file;
    file.device = 7;
    file.inode = inode;
    const std::string name = std::to_string(inode) + ".txt";
    unread.AddFile(name, file, busy);
    unread.AddFile(name + " by another name", file, busy);
  }
  unread.AddFolder("folder", busy);
  const UnreadSummary summary = unread.Summary();
  EXPECT_EQ(summary.files, 25);
  EXPECT_EQ(summary.folders, 1);
  ASSERT_EQ(summary.examples.size(), UnreadItems::kExamplesKept);
  EXPECT_EQ(summary.examples.back().path, "20.txt");
  EXPECT_EQ(summary.NotShown(), 6);
}

TEST(ScanRun, ProgressAtStartAtMostEvery500TicksAndAtTheEnd) {
  TempTree tree;
  for (int i = 0; i < 40; ++i) tree.File("a/f" + std::to_string(i), "x");
  struct Case {
    const char* what;
    std::uint32_t start;
    std::uint32_t step;  // ticks that pass between two readings of the clock
    bool reportsDuringTheWalk;
  };
  const std::vector<Case> cases = {
      {"the clock stands still", 1000, 0, false},
      {"slow clock", 1000, 10, false},  // fewer than 500 ticks pass in the whole walk
      {"the clock wraps past zero", UINT32_MAX - 300, 100, true},
  };
  for (const Case& c : cases) {
    std::uint32_t now = c.start;
    std::vector<ScanProgress> reports;
    ScanHooks hooks;
    hooks.tickCount = [&] { return now += c.step; };
    hooks.showProgress = [&](const ScanProgress& progress) { reports.push_back(progress); };
    ScanEngine engine;
    engine.Run({tree.Path("a")}, {}, hooks);
    ASSERT_GE(reports.size(), 2u) << c.what;
    EXPECT_EQ(reports.front().filesScanned, 0) << c.what;
    EXPECT_EQ(reports.back().filesScanned, 40) << c.what;
    const std::size_t duringWalk = reports.size() - 2;
    if (c.step == 0) {
      EXPECT_EQ(duringWalk, 0u) << c.what;
    }
    if (c.reportsDuringTheWalk) {
      EXPECT_GE(duringWalk, 1u) << c.what;
    }
    // Never more often than once per 500 ticks.
    const std::uint64_t ticksPassed = static_cast<std::uint64_t>(c.step) * 200;
    EXPECT_LE(duringWalk, ticksPassed / 500 + 1) << c.what;
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GE(reports[i].filesScanned, reports[i - 1].filesScanned) << c.what;
    }
  }
}

TEST(ScanRun, StopBeforeTheFirstFolderListsNothing) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  ScanEngine engine;
  engine.BeginRun();
  engine.StopScanning();
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  EXPECT_EQ(engine.FilesScanned(), 0);
  EXPECT_EQ(engine.FilesFound(), 0);
  EXPECT_TRUE(engine.Groups().IsEmpty());
  EXPECT_FALSE(engine.Scanning());
  EXPECT_TRUE(engine.StopRequested());  // until the next run starts
}

TEST(ScanRun, StopPartWayKeepsWhatWasFoundAndWalksNoFurtherRoot) {
  TempTree tree;
  tree.File("first/a/x", "1");
  tree.File("first/b/x", "1");
  tree.File("second/x", "1");
  for (int i = 0; i < 50; ++i) tree.File("second/f" + std::to_string(i), "f");
  std::uint32_t now = 0;
  ScanEngine engine;
  ScanHooks hooks;
  hooks.tickCount = [&] { return now += 1000; };  // every entry is due for a report
  hooks.showProgress = [&](const ScanProgress& progress) {
    if (progress.filesScanned >= 2) engine.StopScanning();
  };
  engine.Run({tree.Path("first"), tree.Path("second")}, {}, hooks);
  // The two copies walked before the stop are grouped; nothing of "second" was walked.
  const Groups groups = GroupPaths(engine.Groups());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_THAT(groups[0],
              ::testing::UnorderedElementsAre(tree.Path("first/a/x"), tree.Path("first/b/x")));
  EXPECT_EQ(engine.FilesScanned(), 2);
  EXPECT_EQ(engine.FilesFound(), 1);
}

// Two large files of equal name and size: the comparison reads them block by block and must
// give way to a stop request.
TEST(ScanRun, StopDuringTheComparisonOfLargeFiles) {
  TempTree tree;
  tree.SmallAndHugeCopies("first", "second");
  ScanEngine engine;
  std::thread run([&] { engine.Run({tree.Path("first"), tree.Path("second")}, {}); });
  // The counter is raised just before a file is compared: then the comparison has begun.
  while (engine.FilesScanned() < 4 && engine.Scanning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Time for the one-byte pair even on a loaded machine under Wine; reading 10 GiB takes seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto stoppedAt = std::chrono::steady_clock::now();
  engine.StopScanning();
  run.join();
  const auto waited = std::chrono::steady_clock::now() - stoppedAt;
  // Had the comparison run to its end, the two huge files would be a group.
  ASSERT_EQ(engine.Groups().Count(), 1u);
  EXPECT_EQ(engine.Groups()[0].FileName(), "small");
  EXPECT_EQ(engine.FilesScanned(), 4);
  RecordProperty(
      "stop_wait_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
}

}  // namespace
}  // namespace corvane::testing
