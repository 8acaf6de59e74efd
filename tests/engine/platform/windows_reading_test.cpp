// Reading on Windows: share mode 0 and the identity of the file the scan met.

#include <string>

#include "engine/platform/read_only_file.h"
#include "tests/engine/windows_tree.h"

namespace corvane::testing {
namespace {

using platform::ReadOnlyFile;

// Opens with GENERIC_READ and the given share mode and returns the handle, so the caller controls
// how long it stays open; a failed open gives a handle whose IsOpen is false.
platform::ScopedHandle HoldOpen(const TempTree& tree, const std::string& relative, DWORD share) {
  return platform::ScopedHandle(::CreateFileW(LongPathIn(tree, relative).c_str(), GENERIC_READ,
                                              share, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(WindowsReading, AFileInUseElsewhereComparesAsDifferent) {
  TempTree tree;
  // Three identical copies, one per root.
  for (const char* folder : {"1", "2", "3"}) tree.File(std::string(folder) + "/x", "content");
  const std::vector<std::string> roots = {tree.Path("1"), tree.Path("2"), tree.Path("3")};
  {
    // Someone else reads the first copy and lets others read too: share mode 0 still refuses.
    const platform::ScopedHandle held = HoldOpen(tree, "1/x", FILE_SHARE_READ);
    // The handle lives only until the closing brace, so the second scan below sees the file free
    // again.
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(ScanGroups(roots),
              (std::vector<std::vector<std::string>>{{tree.Path("2/x"), tree.Path("3/x")}}));
  }
  // Once the handle is closed, all three copies group.
  EXPECT_EQ(ScanGroups(roots), (std::vector<std::vector<std::string>>{
                                   {tree.Path("1/x"), tree.Path("2/x"), tree.Path("3/x")}}));
}

TEST(WindowsReading, WhileOpenForTheComparisonNobodyElseMayOpenTheFile) {
  TempTree tree;
  std::error_code error;
  const ReadOnlyFile file = ReadOnlyFile::Open(tree.File("x", "12345"), error);
  ASSERT_TRUE(file.IsOpen()) << error.message();
  // Even an open that shares reading and writing fails while ReadOnlyFile holds the file.
  EXPECT_FALSE(HoldOpen(tree, "x", FILE_SHARE_READ | FILE_SHARE_WRITE).IsOpen());
  // The error is read right after the failed open, before another call could reset it.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The size is the five bytes of "12345".
  EXPECT_EQ(file.Size(), 5);
}

TEST(WindowsReading, AHardLinkIsNotACopyOfItself) {
  TempTree tree;
  tree.File("a/x", "content");
  tree.HardLink("a/x", "b/x");
  tree.File("c/x", "content");
  // b/x is a second name of a/x and not a copy, so only a/x, met under the first root, groups with
  // c/x.
  EXPECT_EQ(ScanGroups({tree.Path("a"), tree.Path("b"), tree.Path("c")}),
            (std::vector<std::vector<std::string>>{{tree.Path("a/x"), tree.Path("c/x")}}));
}

TEST(WindowsReading, OpensOnlyARegularFileAndOnlyTheOneTheScanMet) {
  TempTree tree;
  tree.File("plain", "abc");
  tree.Folder("folder");
  std::error_code error;
  EXPECT_FALSE(ReadOnlyFile::Open(tree.Path("missing"), error).IsOpen());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(ReadOnlyFile::Open(tree.Path("folder"), error).IsOpen());
  // Open refuses a folder and reports why, just as for a missing path.
  EXPECT_EQ(error, std::errc::is_a_directory);

  platform::NodeStatus status;
  ASSERT_TRUE(platform::StatPath(tree.Path("plain"), status));
  EXPECT_EQ(status.kind, platform::EntryKind::Regular);
  EXPECT_TRUE(ReadOnlyFile::OpenExpected(tree.Path("plain"), status.identity).IsOpen());
  FileIdentity otherFile = status.identity;
  // OpenExpected refuses a file whose identity differs from the one given: one more in inode or in
  // device is enough.
  otherFile.inode += 1;
  EXPECT_FALSE(ReadOnlyFile::OpenExpected(tree.Path("plain"), otherFile).IsOpen());
  FileIdentity otherVolume = status.identity;
  otherVolume.device += 1;
  EXPECT_FALSE(ReadOnlyFile::OpenExpected(tree.Path("plain"), otherVolume).IsOpen());
}

}  // namespace
}  // namespace corvane::testing
