// The one reader of file contents: the viewer opens any regular file, the comparison only the file
// the scan met.

#include <array>
#include <string>

#include "engine/platform/file_system.h"
#include "engine/platform/read_only_file.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using platform::ReadOnlyFile;

// Counts a failed stat as a test failure but still returns the identity held in status, so the
// test goes on.
FileIdentity IdentityOf(const std::string& path) {
  platform::NodeStatus status;
  EXPECT_TRUE(platform::StatPath(path, status));
  return status.identity;
}

#ifndef _WIN32  // symbolic links and FIFOs
// Each non-plain entry must be refused three ways: by Open, which sets the error, and by both
// expected-identity opens given an empty identity.
TEST(ReadOnlyFile, OpensOnlyRegularFilesWithoutWaitingOrFollowingALink) {
  TempTree tree;
  tree.File("plain", "abc");
  tree.Folder("folder");
  tree.Fifo("fifo");  // an open that waited for a writer would hang here
  // The link points at the readable plain file, so its refusal shows that the link itself is not
  // followed; the expected message is the one for ELOOP.
  tree.Symlink(tree.Path("plain"), "link");
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& test :
       {Case{"missing", "No such file or directory"}, Case{"folder", "Is a directory"},
        Case{"fifo", "Not a regular file"}, Case{"link", "Too many levels of symbolic links"}}) {
    std::error_code error;
    const ReadOnlyFile file = ReadOnlyFile::Open(tree.Path(test.name), error);
    EXPECT_FALSE(file.IsOpen()) << test.name;
    EXPECT_EQ(error.message(), test.message) << test.name;
    EXPECT_FALSE(ReadOnlyFile::OpenExpected(tree.Path(test.name), {}).IsOpen()) << test.name;
    const platform::FolderToRead folder(tree.Root());
    EXPECT_FALSE(ReadOnlyFile::OpenExpectedIn(folder, test.name, {}).IsOpen()) << test.name;
  }
  std::error_code error;
  EXPECT_TRUE(ReadOnlyFile::Open(tree.Path("plain"), error).IsOpen());
  EXPECT_FALSE(error);
}
#endif

// The identity is taken after the file is written, so unchanged it opens both by path and relative
// to an open folder.
TEST(ReadOnlyFile, TheComparisonOpensOnlyTheFileTheScanMet) {
  TempTree tree;
  const FileIdentity scanned = IdentityOf(tree.File("copy", "12345"));
  EXPECT_TRUE(ReadOnlyFile::OpenExpected(tree.Path("copy"), scanned).IsOpen());
  const platform::FolderToRead folder(tree.Root());
  EXPECT_TRUE(ReadOnlyFile::OpenExpectedIn(folder, "copy", scanned).IsOpen());

  // Changing any one of size, inode or device must make both opens refuse, so each field takes
  // part in the match.
  FileIdentity otherSize = scanned;
  otherSize.size = 4;
  FileIdentity otherFile = scanned;
  otherFile.inode += 1;
  FileIdentity otherDevice = scanned;
  otherDevice.device += 1;
  for (const FileIdentity& expected : {otherSize, otherFile, otherDevice}) {
    EXPECT_FALSE(ReadOnlyFile::OpenExpected(tree.Path("copy"), expected).IsOpen());
    EXPECT_FALSE(ReadOnlyFile::OpenExpectedIn(folder, "copy", expected).IsOpen());
  }
}

TEST(ReadOnlyFile, ReadsAPieceAtAnOffsetAndLessAtTheEnd) {
  TempTree tree;
  std::error_code error;
  const ReadOnlyFile file = ReadOnlyFile::Open(tree.File("ten", "0123456789"), error);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10);

  std::array<std::byte, 4> piece{};
  // Ten bytes '0' to '9': from offset 3 all four bytes fill, starting with '3'; from 8 only "89"
  // remain, so 2; at offset 10, 0.
  EXPECT_EQ(file.Read(3, piece), 4u);
  EXPECT_EQ(static_cast<char>(piece[0]), '3');
  EXPECT_EQ(file.Read(8, piece), 2u);
  EXPECT_EQ(static_cast<char>(piece[1]), '9');
  EXPECT_EQ(file.Read(10, piece), 0u);
  // ReadAt takes a pointer and length and returns a signed count: 4 from offset 6, 1 from offset
  // 9.
  EXPECT_EQ(file.ReadAt(6, piece.data(), piece.size()), 4);
  EXPECT_EQ(file.ReadAt(9, piece.data(), piece.size()), 1);

  // A default-constructed file is not open and reads nothing.
  const ReadOnlyFile closed;
  EXPECT_EQ(closed.Read(0, piece), 0u);
}

}  // namespace
}  // namespace corvane::testing
