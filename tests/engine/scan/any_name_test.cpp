// The any-name rule: the same size and bytes make copies, whatever the names.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using Groups = std::vector<std::vector<std::string>>;

constexpr ScanOptions kAnyName{.anyName = true};

// Each root holds one file, so the walk order is the order of the roots.
std::vector<std::string> OneFilePerRoot(
    const TempTree& tree, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> roots;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string folder = std::string("r").append(std::to_string(i));
    tree.File(folder + "/" + files[i].first, files[i].second);
    roots.push_back(tree.Path(folder));
  }
  return roots;
}

TEST(AnyName, RenamedCopiesAreGroupedInWalkOrderAndKeepTheirNames) {
  TempTree tree;
  const std::vector<std::string> roots = OneFilePerRoot(tree, {{"IMG_0042.jpg", "photo"},
                                                               {"notes.txt", "other"},
                                                               {"IMG_0042 (1).jpg", "photo"},
                                                               {"notes copy.txt", "other"},
                                                               {"backup.bin", "photo"},
                                                               {"alone", "photO"}});
  ScanEngine engine;
  engine.Run(roots, kAnyName);
  const Groups expected = {
      {tree.Path("r0/IMG_0042.jpg"), tree.Path("r2/IMG_0042 (1).jpg"), tree.Path("r4/backup.bin")},
      {tree.Path("r1/notes.txt"), tree.Path("r3/notes copy.txt")}};
  EXPECT_EQ(GroupPaths(engine.Groups()), expected);
  const DuplicateGroup& photos = engine.Groups()[0];
  EXPECT_EQ(photos.FileName(), "IMG_0042.jpg");
  EXPECT_EQ(photos.CopyName(1), "IMG_0042 (1).jpg");
  EXPECT_EQ(photos.Folder(2), tree.Path("r4"));
  EXPECT_EQ(engine.FilesFound(), 2);

  // The default rule still asks for the same name.
  EXPECT_EQ(ScanGroups(roots), Groups{});
}

// Sizes around the block of 65,536 bytes, and many files of one size that begin alike, so that
// both the direct comparison and the prints are taken.
TEST(AnyName, FilesOfOneSizeThatDifferAtTheLastByteAreNotCopies) {
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{65'536}, std::size_t{65'537}, std::size_t{200'000}}) {
    SCOPED_TRACE(size);
    TempTree tree;
    std::vector<std::pair<std::string, std::string>> files;
    for (int variant = 0; variant < 4; ++variant) {
      std::string content(size, 'x');
      content.back() = static_cast<char>('a' + variant);
      files.emplace_back(std::string("v").append(std::to_string(variant)), content);
    }
    // Copies of the variants 2 and 0, under other names, after all four.
    files.emplace_back("copy of v2", files[2].second);
    files.emplace_back("copy of v0", files[0].second);
    const std::vector<std::string> roots = OneFilePerRoot(tree, files);
    const Groups expected = {{tree.Path("r0/v0"), tree.Path("r5/copy of v0")},
                             {tree.Path("r2/v2"), tree.Path("r4/copy of v2")}};
    EXPECT_EQ(ScanGroups(roots, kAnyName), expected);
  }
}

TEST(AnyName, AFileReachedByTwoNamesCountsOnce) {
  TempTree tree;
  tree.File("a/original", "same bytes");
  tree.HardLink("a/original", "b/link");
  tree.HardLink("a/original", "c/second link");
  // Only names of one file: no group.
  EXPECT_EQ(ScanGroups({tree.Path("a"), tree.Path("b"), tree.Path("c")}, kAnyName), Groups{});

  // With a real copy, the first name met stands for the file, once.
  tree.File("d/copy", "same bytes");
  EXPECT_EQ(ScanGroups({tree.Path("b"), tree.Path("d"), tree.Path("a"), tree.Path("c")}, kAnyName),
            (Groups{{tree.Path("b/link"), tree.Path("d/copy")}}));
}

TEST(AnyName, EmptyFilesOnlyWhenAskedFor) {
  TempTree tree;
  const std::vector<std::string> roots =
      OneFilePerRoot(tree, {{"empty", ""}, {"blank.txt", ""}, {"full", "x"}, {"other", "x"}});
  const Groups full = {{tree.Path("r2/full"), tree.Path("r3/other")}};
  EXPECT_EQ(ScanGroups(roots, kAnyName), full);
  Groups withEmpty = {{tree.Path("r0/empty"), tree.Path("r1/blank.txt")}};
  withEmpty.push_back(full[0]);
  EXPECT_EQ(ScanGroups(roots, {.anyName = true, .includeEmpty = true}), withEmpty);
}

// The comparison that also prints both files reads the stop flag between blocks too.
TEST(AnyName, StopDuringTheComparisonOfLargeFiles) {
  TempTree tree;
  tree.SmallAndHugeCopies("first", "second");
  ScanEngine engine;
  std::thread run([&] { engine.Run({tree.Path("first"), tree.Path("second")}, kAnyName); });
  while (engine.FilesScanned() < 4 && engine.Scanning()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Time for the one-byte pair even on a loaded machine under Wine; reading 10 GiB takes seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  engine.StopScanning();
  run.join();
  // Had the comparison run to its end, the two huge files would be a group.
  ASSERT_EQ(engine.Groups().Count(), 1u);
  EXPECT_EQ(engine.Groups()[0].FileName(), "small");
}

// A print read on the way to the index, before the grouping looks, is a hint: a file whose print
// matches is still compared byte by byte, and what it holds then decides.
TEST(AnyName, APrintReadOnTheWayIsOnlyAHint) {
  TempTree tree;
  tree.File("a/photo", "photo");
  tree.File("b/photo", "photO");
  tree.File("c/photo", "photo");
  DuplicateIndex index;
  index.UseAnyName(true, false);
  std::array<std::byte, ContentComparer::kBlockSize> buffer{};
  const auto factsOf = [&](const std::string& folder) {
    platform::NodeStatus status;
    EXPECT_TRUE(platform::StatPath(tree.Path(folder + "/photo"), status));
    return FileFacts{status.identity, status.created, status.linkCount};
  };
  const FileFacts first = factsOf("a");
  const std::optional<Fingerprint> firstPrint =
      OneBlockPrint(platform::FolderToRead(tree.Path("a")), "photo", first.identity, buffer.data());
  ASSERT_TRUE(firstPrint);
  EXPECT_EQ(index.AddEntry("photo", index.AddFolder(tree.Path("a")), first),
            AddOutcome::OpenedGroup);

  // Printed as the first was, though its bytes now differ: not a copy.
  FileFacts changed = factsOf("b");
  changed.headPrint = firstPrint;
  EXPECT_EQ(index.AddEntry("photo", index.AddFolder(tree.Path("b")), changed),
            AddOutcome::OpenedGroup);
  FileFacts copy = factsOf("c");
  copy.headPrint = firstPrint;
  EXPECT_EQ(index.AddEntry("photo", index.AddFolder(tree.Path("c")), copy),
            AddOutcome::JoinedGroup);
  EXPECT_EQ(index[0].LocationCount(), 2u);
  // The changed file is found by what it holds now.
  tree.File("d/photo", "photO");
  EXPECT_EQ(index.AddEntry("photo", index.AddFolder(tree.Path("d")), factsOf("d")),
            AddOutcome::JoinedGroup);
  EXPECT_EQ(index[1].LocationCount(), 2u);
}

}  // namespace
}  // namespace corvane::testing
