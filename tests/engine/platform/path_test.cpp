// Paths as the walker builds and splits them.

#include <string_view>
#include <vector>

#include "engine/platform/path.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Trailing slashes are trimmed, but a lone or doubled root stays "/", and joining onto the root
// adds no second slash.
TEST(Path, TheRootFolderIsAPathWithoutADoubledSlash) {
  EXPECT_EQ(ScanRootOf("/"), "/");
  EXPECT_EQ(ScanRootOf("/media/usb/"), "/media/usb");
  EXPECT_EQ(ScanRootOf("//"), "/");
  EXPECT_EQ(JoinPath("/", "vmlinuz"), "/vmlinuz");
  EXPECT_EQ(JoinPath("/media/usb", "a.txt"), "/media/usb/a.txt");
}

// Leading, doubled and trailing slashes give no empty parts, while spaces and backslashes stay
// inside a part; SplitNonEmpty treats runs of its separator the same way.
TEST(Path, PartsLeaveOutEmptyPiecesAndKeepOtherBytes) {
  EXPECT_THAT(PathParts("/media//usb/"), ElementsAre("media", "usb"));
  EXPECT_THAT(PathParts("relative/a b\\c"), ElementsAre("relative", "a b\\c"));
  EXPECT_THAT(PathParts("/"), IsEmpty());
  EXPECT_THAT(PathParts(""), IsEmpty());
  EXPECT_THAT(SplitNonEmpty("  27 1  8:1 ", ' '), ElementsAre("27", "1", "8:1"));
}

}  // namespace
}  // namespace corvane::testing
