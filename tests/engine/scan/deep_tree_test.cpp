/*
 * Checks that the scan engine walks a chain of 25,000 nested folders to its end under an open-file
 * limit of 256, and that a folder it cannot list is reported with its reason while its siblings
 * are still walked. Both tests collect failures through the folderFailed hook. The second test
 * checks its results inside the lambda and turns them into one status.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scan/scan_engine.h"
#include "tests/engine/deep_tree.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using ::testing::UnorderedElementsAre;

TEST(DeepTree, AChainDeeperThanTheOpenFileLimitAndTheStackIsWalkedToTheBottom) {
  TempTree tree(FastTemporaryFolder());
  const DeepChain chain(tree.Root(), 25'000);
  const OpenFileLimit limit(256);
  ScanEngine engine;
  std::vector<std::string> failed;
  ScanHooks hooks;
  hooks.folderFailed = [&](const std::string& folder, std::error_code) {
    failed.push_back(folder);
  };
  engine.Run({tree.Root()}, {}, hooks);

  std::vector<std::string> names;
  for (const DuplicateGroup& group : engine.Groups()) names.emplace_back(group.FileName());
  EXPECT_THAT(names, UnorderedElementsAre("top.dat", "bottom.dat"));
  // Two groups and four files mean exactly one pair each of top.dat and bottom.dat.
  EXPECT_EQ(engine.FilesScanned(), 4);
  EXPECT_FALSE(engine.Unread().Any());
  EXPECT_TRUE(failed.empty());
}

TEST(DeepTree, AFolderThatCannotBeListedIsReportedWithItsReasonAndTheRestIsWalked) {
  TempTree tree;
  tree.File("one/readable/x.txt", "x");
  tree.File("two/readable/x.txt", "x");
  tree.File("one/closed/y.txt", "y");
  tree.File("one/after/z.txt", "z");
  tree.File("two/after/z.txt", "z");
  ::chmod(tree.Path("one/closed").c_str(), 0);
  const std::string closed = tree.Path("one/closed");
  // Root ignores permission bits, so the checks only mean something when run without privilege,
  // and they come back as 0 or 1.
  const int status = RunUnprivileged([&] {
    ScanEngine engine;
    std::vector<std::pair<std::string, std::error_code>> failed;
    ScanHooks hooks;
    hooks.folderFailed = [&](const std::string& folder, std::error_code reason) {
      failed.emplace_back(folder, reason);
    };
    engine.Run({tree.Path("one"), tree.Path("two")}, {}, hooks);
    const bool reported = failed ==
                              std::vector<std::pair<std::string, std::error_code>>{
                                  {closed, std::make_error_code(std::errc::permission_denied)}} &&
                          engine.Unread().folders == 1;
    // y.txt in the closed folder is never seen: four files, groups x.txt and z.txt.
    const bool walked = engine.Groups().Count() == 2 && engine.FilesScanned() == 4;
    return reported && walked ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvane::testing
