// The walk on Windows: attributes, reparse points, long paths and names the ANSI code page
// cannot hold.

#include <set>
#include <string>

#include "engine/platform/windows/wide_text.h"
#include "tests/engine/windows_tree.h"

namespace corvane::testing {
namespace {

// Runs a fresh ScanEngine over the roots and keeps only the file name of each duplicate group, so
// the tests compare which names were grouped and not group order; a name that heads several groups
// counts once.
std::set<std::string> GroupedNames(const std::vector<std::string>& roots,
                                   const ScanOptions& options = {}) {
  ScanEngine engine;
  engine.Run(roots, options);
  std::set<std::string> names;
  for (const DuplicateGroup& group : engine.Groups()) names.emplace(group.FileName());
  return names;
}

TEST(WindowsListing, HiddenAndSystemFilesAreSkippedOnlyWhenAsked) {
  TempTree tree;
  // Both folders get the same four files with the same content, so a name forms a group only when
  // its copies on both sides are walked.
  for (const char* side : {"one", "two"}) {
    const std::string folder = side;
    tree.File(folder + "/plain.txt", "p");
    tree.File(folder + "/hidden.txt", "h");
    tree.File(folder + "/system.txt", "s");
    tree.File(folder + "/hidden folder/inside.txt", "i");
    // The attributes are set after writing and asserted, because a failed change would make the
    // filter checks below pass without testing anything.
    ASSERT_TRUE(SetAttributes(tree, folder + "/hidden.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(tree, folder + "/system.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(tree, folder + "/hidden folder", FILE_ATTRIBUTE_HIDDEN));
  }
  const std::vector<std::string> roots = {tree.Path("one"), tree.Path("two")};
  const std::set<std::string> all = {"plain.txt", "hidden.txt", "system.txt", "inside.txt"};
  // With default options nothing is filtered, hidden and system files included.
  EXPECT_EQ(GroupedNames(roots), all);
  ScanOptions skipHidden;
  skipHidden.skipHidden = true;
  // The filters are for files: a hidden folder is still walked.
  EXPECT_EQ(GroupedNames(roots, skipHidden),
            (std::set<std::string>{"plain.txt", "system.txt", "inside.txt"}));
  ScanOptions skipSystem;
  skipSystem.skipSystem = true;
  // skipSystem drops only system.txt; hidden.txt is listed again.
  EXPECT_EQ(GroupedNames(roots, skipSystem),
            (std::set<std::string>{"plain.txt", "hidden.txt", "inside.txt"}));
}

TEST(WindowsListing, AJunctionIsNeverFollowedSoALoopEnds) {
  TempTree tree;
  tree.File("one/a.txt", "a");
  tree.File("two/a.txt", "a");
  tree.File("elsewhere/b.txt", "b");
  tree.File("two/b.txt", "b");
  // `loop` points back at its own folder, so following it would revisit "one" without end; `away`
  // leads to a b.txt that matches two/b.txt.
  const FolderLink loop(tree, "one/loop", tree.Path("one"));
  const FolderLink away(tree, "one/away", tree.Path("elsewhere"));
  ASSERT_TRUE(loop.Made() && away.Made());
  ScanEngine engine;
  engine.Run({tree.Path("one"), tree.Path("two")}, {});
  // Only a.txt groups, because the b.txt behind `away` is never reached.
  EXPECT_EQ(
      GroupPaths(engine.Groups()),
      (std::vector<std::vector<std::string>>{{tree.Path("one/a.txt"), tree.Path("two/a.txt")}}));
  // The three files are one/a.txt, two/a.txt and two/b.txt; any file reached through either link
  // would raise the count.
  EXPECT_EQ(engine.FilesScanned(), 3);
}

TEST(WindowsListing, PathsLongerThan260CharactersAreWalkedAndCompared) {
  TempTree tree;
  std::string deep = "deep";
  while (tree.Path(deep).size() < 400) deep += "/" + std::string(40, 'd');
  for (const char* side : {"one/", "two/"}) {
    tree.Folder(side + deep);
    // The file is written through LongPathIn rather than tree.File, given the path length.
    ASSERT_TRUE(MakeWideFile(LongPathIn(tree, side + deep + "/far.txt"), "far"));
  }
  const std::string path = tree.Path("one/" + deep + "/far.txt");
  // This confirms that the loop really produced a long path.
  ASSERT_GT(path.size(), 400u);
  ScanEngine engine;
  engine.Run({tree.Path("one"), tree.Path("two")}, {});
  EXPECT_EQ(GroupPaths(engine.Groups()),
            (std::vector<std::vector<std::string>>{{path, tree.Path("two/" + deep + "/far.txt")}}));
}

TEST(WindowsListing, NamesOutsideTheAnsiCodePageAndLoneSurrogatesRoundTrip) {
  TempTree tree;
  const std::wstring names[] = {
      L"\u65E5\u672C\u8A9E.txt",  // Japanese
      L"\U0001F600 smile.txt",    // outside the Basic Multilingual Plane: a surrogate pair
      L"lone \xD800 lead.txt",    // a lead surrogate without its trail
      L"lone \xDC00 trail.txt",   // a trail surrogate without its lead
  };
  // Wine keeps names as Unix UTF-8 names and stores no lone surrogate; Windows stores any.
  std::vector<std::wstring> stored;
  for (const std::wstring& name : names) {
    // Each name is first tried as a probe at the tree root, outside both scanned roots, and only
    // names the file system accepts are used; the test then runs wherever lone surrogates are
    // refused.
    if (MakeWideFile(LongPathIn(tree, "") + L"\\one " + name, "same")) stored.push_back(name);
  }
  ASSERT_GE(stored.size(), 2u);
  for (const char* side : {"one", "two"}) {
    tree.Folder(side);
    for (const std::wstring& name : stored) {
      ASSERT_TRUE(MakeWideFile(LongPathIn(tree, side) + L"\\" + name, "same"));
    }
  }
  ScanEngine engine;
  engine.Run({tree.Path("one"), tree.Path("two")}, {});
  // Each stored name gives one group of two, and the loop expects the groups in the order the
  // names were stored.
  ASSERT_EQ(engine.Groups().Count(), stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const DuplicateGroup& group = engine.Groups()[i];
    // FromWtf8 must restore the exact UTF-16 name, lone surrogates included.
    EXPECT_EQ(platform::FromWtf8(group.FileName()), stored[i]) << i;
    ASSERT_EQ(group.LocationCount(), 2u) << i;
    // The path as the engine keeps it leads back to the same file.
    platform::NodeStatus status;
    EXPECT_TRUE(platform::StatPath(group.FullPath(1), status)) << i;
    // A size of 4 is the length of "same", showing that the path reached the right file.
    EXPECT_EQ(status.identity.size, 4) << i;
  }
  // The second name's surrogate pair becomes one four-byte sequence, not two three-byte ones.
  EXPECT_EQ(engine.Groups()[1].FileName(), "\xF0\x9F\x98\x80 smile.txt");
  // Only when every name was stored is the third group the lone lead surrogate, which is then
  // written as a three-byte sequence of its own.
  if (stored.size() == std::size(names)) {
    EXPECT_EQ(engine.Groups()[2].FileName(), "lone \xED\xA0\x80 lead.txt");
  }
}
TEST(WindowsListing, LetterCaseIsComparedAsTheSystemDoes) {
  TempTree tree;
  tree.File("one/\xC3\x84rger.txt", "x");  // Ärger.txt
  tree.File("two/\xC3\xA4RGER.TXT", "x");  // äRGER.TXT
  tree.File(
      "one/Stra\xC3\x9F"
      "e",
      "y");  // Straße: no single upper-case letter for ß
  tree.File("two/STRASSE", "y");
  const std::set<std::string> names = GroupedNames({tree.Path("one"), tree.Path("two")});
  // Ärger and äRGER group without regard to case; Straße and STRASSE stay apart. The group carries
  // the spelling found under "one".
  EXPECT_EQ(names, (std::set<std::string>{"\xC3\x84rger.txt"}));
}

}  // namespace
}  // namespace corvane::testing
