// Paths, names and drives as Windows writes them.

#include <string>
#include <vector>

#include "engine/platform/unicode_text.h"
#include "engine/platform/volumes.h"
#include "engine/platform/windows/wide_text.h"
#include "engine/scan/name_rules.h"
#include "engine/scan/volume_table.h"
#include "tests/engine/windows_tree.h"

namespace corvane::testing {
namespace {

using ::testing::ElementsAre;

TEST(WindowsPaths, FoldersEndInNoBackslashAndDriveRootsAreLetterAndColon) {
  // Forward slashes become backslashes and trailing separators are stripped, so a drive root
  // reduces to "C:"; JoinPath then adds exactly one backslash.
  EXPECT_EQ(ScanRootOf("C:\\"), "C:");
  EXPECT_EQ(ScanRootOf("C:/Users/ann/"), "C:\\Users\\ann");
  EXPECT_EQ(ScanRootOf("D:\\data\\\\"), "D:\\data");
  EXPECT_EQ(JoinPath("C:", "pagefile.sys"), "C:\\pagefile.sys");
  EXPECT_EQ(JoinPath("C:\\tree", "a.txt"), "C:\\tree\\a.txt");
  // Splitting is on backslashes only: the doubled separator yields no empty part, and the forward
  // slash stays inside "a b/c".
  EXPECT_THAT(PathParts("C:\\tree\\\\a b/c"), ElementsAre("C:", "tree", "a b/c"));
  EXPECT_TRUE(IsAtOrBelow("C:\\tree\\sub", "C:\\tree"));
  EXPECT_TRUE(IsAtOrBelow("C:\\tree", "C:"));
  // Comparison is by whole component: "C:\treetop" shares the text prefix "C:\tree" yet is not
  // below it.
  EXPECT_FALSE(IsAtOrBelow("C:\\treetop", "C:\\tree"));
}

TEST(WindowsPaths, EveryCallGetsALongPath) {
  // A bare drive gets its backslash back. "." and ".." are resolved ("\a\.\b\..\" leaves "\a\"),
  // and the trailing dot of "c." is kept.
  EXPECT_EQ(platform::LongPath(std::string("C:")), L"\\\\?\\C:\\");
  EXPECT_EQ(platform::LongPath(std::string("C:\\a\\.\\b\\..\\c.")), L"\\\\?\\C:\\a\\c.");
  EXPECT_EQ(platform::LongPath(std::string("C:/a//b/")), L"\\\\?\\C:\\a\\b");
  // A share path takes the UNC form after the prefix.
  EXPECT_EQ(platform::LongPath(std::string("\\\\server\\share\\x")),
            L"\\\\?\\UNC\\server\\share\\x");
  // A path that already carries the prefix is returned unchanged.
  EXPECT_EQ(platform::LongPath(std::string("\\\\?\\C:\\as\\is")), L"\\\\?\\C:\\as\\is");
  // A relative path is taken from the current folder.
  const std::wstring relative = platform::LongPath(std::string("some\\file"));
  EXPECT_TRUE(relative.starts_with(L"\\\\?\\")) << platform::ToWtf8(relative);
  EXPECT_TRUE(relative.ends_with(L"\\some\\file")) << platform::ToWtf8(relative);
}

TEST(WindowsPaths, Utf16BecomesWtf8AndBack) {
  struct Case {
    std::wstring wide;
    std::string bytes;
  };
  const Case cases[] = {
      {L"plain", "plain"},
      {L"\u00E9\u65E5", "\xC3\xA9\xE6\x97\xA5"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {L"a\xD800", "a\xED\xA0\x80"},                  // a lead surrogate alone
      {L"\xDC00z", "\xED\xB0\x80z"},                  // a trail surrogate alone
      {L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},  // trail before lead: no pair
  };
  // Each case is converted both ways, so any UTF-16 sequence, ill-formed or not, must survive the
  // round trip byte for byte.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ToWtf8(c.wide), c.bytes);
    EXPECT_EQ(platform::FromWtf8(c.bytes), c.wide);
  }
  // An invalid byte becomes one U+FFFD, and the letters around it are kept.
  EXPECT_EQ(platform::FromWtf8("a\xFF"
                               "b"),
            L"a\xFFFD"
            L"b");
  // A lead byte cut off at the end also gives a single U+FFFD.
  EXPECT_EQ(platform::FromWtf8("\xC3"), L"\xFFFD");
}

TEST(WindowsPaths, TheNameKeyIgnoresLetterCaseAsTheSystemDoes) {
  EXPECT_EQ(FoldName("ReadMe.TXT"), "readme.txt");
  EXPECT_EQ(FoldName("\xC3\x84rger.TXT"), FoldName("\xC3\xA4RGER.txt"));  // Ärger, äRGER
  // No fold maps ß to "SS", so these two names keep different keys.
  EXPECT_NE(FoldName("Stra\xC3\x9F"
                     "e"),
            FoldName("STRASSE"));
  // Bytes of a lone surrogate pass through folding unchanged, even though they are not valid
  // UTF-8.
  EXPECT_EQ(FoldName("lone \xED\xA0\x80"), "lone \xED\xA0\x80");
  EXPECT_TRUE(platform::IsValidUtf8("\xC3\xA4"));
  EXPECT_FALSE(platform::IsValidUtf8("lone \xED\xA0\x80"));
  EXPECT_FALSE(platform::IsValidUtf8("\xFF"));
}

// Wine offers C:\ and Z:\ (the whole Linux file system); Windows at least C:\.
TEST(WindowsVolumes, DrivesAreListedAsTheirRootsInLetterOrder) {
  const std::vector<platform::MountedVolume> volumes = platform::ListVolumes();
  ASSERT_FALSE(volumes.empty());
  std::string previous;
  for (const platform::MountedVolume& volume : volumes) {
    // Each root is exactly a letter, a colon and a backslash.
    ASSERT_EQ(volume.mountPoint.size(), 3u) << volume.mountPoint;
    EXPECT_EQ(volume.mountPoint.substr(1), ":\\");
    // Strictly increasing roots mean letter order with no repeated drive.
    EXPECT_GT(volume.mountPoint, previous);
    previous = volume.mountPoint;
    const Volume row{volume.mountPoint, volume.label, volume.type};
    EXPECT_EQ(DriveLine(row), volume.label + " (" + volume.mountPoint + ")");
    // The scan root drops the backslash, matching ScanRootOf's "C:".
    EXPECT_EQ(DriveScanRoot(row), volume.mountPoint.substr(0, 2));
  }
  EXPECT_EQ(volumes.front().mountPoint, "C:\\");
  EXPECT_EQ(DriveLine({"C:\\", "System", "NTFS"}), "System (C:\\)");
  // An empty label still leaves the space before the parenthesis.
  EXPECT_EQ(DriveLine({"D:\\", "", "FAT32"}), " (D:\\)");
}

}  // namespace
}  // namespace corvane::testing
