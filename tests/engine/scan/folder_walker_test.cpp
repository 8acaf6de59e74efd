// The walker's skip rules and filters, and how it treats links, special files and folders it
// cannot read.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

// Every file is put in two folders, so each file the walker accepts shows up as a group; the
// names of the groups are then the names that passed.
std::set<std::string> AcceptedNames(const TempTree& tree, const ScanOptions& options) {
  ScanEngine engine;
  engine.Run({tree.Path("one"), tree.Path("two")}, options);
  std::set<std::string> names;
  for (const DuplicateGroup& group : engine.Groups()) names.emplace(group.FileName());
  EXPECT_EQ(engine.FilesScanned(), static_cast<std::int32_t>(2 * names.size()));
  return names;
}

void FileInBoth(const TempTree& tree, const std::string& relative, const std::string& content) {
  tree.File("one/" + relative, content);
  tree.File("two/" + relative, content);
}

TEST(FolderWalker, SkipRulesForNamesAndFolders) {
  TempTree tree;
  FileInBoth(tree, "kept.txt", "k");
  FileInBoth(tree, ".htaccess", "h");
  FileInBoth(tree, ".git/config", "g");
  FileInBoth(tree, "$Recycle.Bin/deleted.txt", "r");
  FileInBoth(tree, "deep/er/$RECYCLE.BIN/deleted2.txt", "r2");
  FileInBoth(tree, "RECYCLER/walked.txt", "w");
  FileInBoth(tree, "Desktop.ini", "d");
  FileInBoth(tree, "sub/DESKTOP.INI", "d2");
  FileInBoth(tree, "other/desktop.ini/inside.txt", "i");  // beside no Desktop.ini file
  FileInBoth(tree, "deep/er/still.txt", "s");
  EXPECT_EQ(AcceptedNames(tree, {}),
            (std::set<std::string>{"kept.txt", "walked.txt", "inside.txt", "still.txt"}));
}

// Taken in on request; "." and ".." are never entered (".." would reach "outside"), and the
// Recycle Bin stays out whatever the option.
TEST(FolderWalker, DotFilesAndFoldersOnRequest) {
  TempTree tree;
  FileInBoth(tree, "kept.txt", "k");
  FileInBoth(tree, ".htaccess", "h");
  FileInBoth(tree, ".git/config", "g");
  FileInBoth(tree, ".cache/deep/.hidden.bin", "c");
  FileInBoth(tree, "$Recycle.Bin/deleted.txt", "r");
  tree.File("outside/a/outside.txt", "o");
  tree.File("outside/b/outside.txt", "o");
  ScanOptions dotFiles;
  dotFiles.dotFiles = true;
  EXPECT_EQ(AcceptedNames(tree, {}), (std::set<std::string>{"kept.txt"}));
  EXPECT_EQ(AcceptedNames(tree, dotFiles),
            (std::set<std::string>{"kept.txt", ".htaccess", "config", ".hidden.bin"}));
}

#ifndef _WIN32  // the freedesktop.org home trash
// Found by its identity, so also where its path holds no dot folder, and also as a root.
TEST(FolderWalker, TheHomeTrashIsNeverEntered) {
  TempTree tree;
  const ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("one/data"));
  FileInBoth(tree, "kept.txt", "k");
  tree.File("one/data/Trash/files/kept.txt", "k");
  tree.File("one/data/Trash/files/trashed.txt", "t");
  tree.File("two/trashed.txt", "t");
  tree.File("two/Trash/files/walked.txt", "w");  // another folder of that name
  tree.File("one/walked.txt", "w");
  for (const bool dotFiles : {false, true}) {
    ScanOptions options;
    options.dotFiles = dotFiles;
    ScanEngine engine;
    engine.Run({tree.Path("one"), tree.Path("two")}, options);
    std::set<std::string> names;
    for (const DuplicateGroup& group : engine.Groups()) names.emplace(group.FileName());
    EXPECT_EQ(names, (std::set<std::string>{"kept.txt", "walked.txt"}));
    EXPECT_EQ(engine.FilesScanned(), 5);  // the two pairs and two/trashed.txt
  }
  ScanEngine engine;
  engine.Run({tree.Path("one/data/Trash")}, {});
  EXPECT_EQ(engine.FilesScanned(), 0);
}
#endif

TEST(FolderWalker, ExtensionFiltersInEveryCombinationTheOptionsAllow) {
  TempTree tree;
  const std::vector<std::string> all = {"SETUP.EXE",  "setup.exe.bak",  "README",
                                        "DRIVER.SYS", "lib.Dll",        "video.drv",
                                        "notes.txt",  "archive.exe.exe"};
  for (const auto& name : all) FileInBoth(tree, name, name);
  using Names = std::set<std::string>;
  struct Case {
    const char* what;
    ScanOptions options;
    Names expected;
  };
  auto with = [](bool skipExe, bool skipDll, bool exeOnly) {
    ScanOptions options;
    options.skipExe = skipExe;
    options.skipDll = skipDll;
    options.exeOnly = exeOnly;
    return options;
  };
  const std::vector<Case> cases = {
      {"none", with(false, false, false), Names(all.begin(), all.end())},
      {"skip exe",
       with(true, false, false),
       {"setup.exe.bak", "README", "DRIVER.SYS", "lib.Dll", "video.drv", "notes.txt"}},
      {"skip dll",
       with(false, true, false),
       {"SETUP.EXE", "setup.exe.bak", "README", "notes.txt", "archive.exe.exe"}},
      {"skip exe and dll", with(true, true, false), {"setup.exe.bak", "README", "notes.txt"}},
      {"exe only",
       with(false, false, true),
       {"SETUP.EXE", "DRIVER.SYS", "lib.Dll", "video.drv", "archive.exe.exe"}},
      // The window never allows these two, but the walker applies each flag on its own.
      {"skip dll and exe only", with(false, true, true), {"SETUP.EXE", "archive.exe.exe"}},
      {"skip exe and exe only", with(true, false, true), {"DRIVER.SYS", "lib.Dll", "video.drv"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptedNames(tree, c.options), c.expected) << c.what;
  }
}

// Ordinary Linux file systems keep no hidden or system attribute: the two options change nothing
// there, and folders are never filtered.
TEST(FolderWalker, HiddenAndSystemOptionsOnAFileSystemWithoutDosAttributes) {
  TempTree tree;
  FileInBoth(tree, "a.txt", "a");
  FileInBoth(tree, "folder/b.txt", "b");
  ScanOptions options;
  options.skipHidden = true;
  options.skipSystem = true;
  EXPECT_EQ(AcceptedNames(tree, options), (std::set<std::string>{"a.txt", "b.txt"}));
}

#ifndef _WIN32  // symbolic links and FIFOs
TEST(FolderWalker, LinksAndSpecialFilesAreNeitherFollowedNorCounted) {
  TempTree tree;
  FileInBoth(tree, "real.txt", "r");
  tree.File("elsewhere/target.txt", "t");
  tree.Symlink(tree.Path("elsewhere/target.txt"), "two/target.txt");  // a link to a copy
  tree.Symlink(tree.Path("elsewhere"), "two/linked-folder");          // a link to a folder
  tree.Symlink("..", "one/loop");                                     // a loop
  tree.Symlink("missing", "two/dangling");
  tree.Fifo("one/pipe");  // opening it for reading would wait for a writer forever
  tree.Fifo("two/pipe");
  EXPECT_EQ(AcceptedNames(tree, {}), (std::set<std::string>{"real.txt"}));
}
#endif

#ifndef _WIN32  // permission bits
TEST(FolderWalker, FolderThatCannotBeListedIsSkipped) {
  TempTree tree;
  FileInBoth(tree, "readable/x.txt", "x");
  FileInBoth(tree, "closed/y.txt", "y");
  FileInBoth(tree, "after/z.txt", "z");
  ::chmod(tree.Path("one/closed").c_str(), 0);
  const int status = RunUnprivileged([&] {
    ScanEngine engine;
    engine.Run({tree.Path("one"), tree.Path("two")}, {});
    std::set<std::string> names;
    for (const DuplicateGroup& group : engine.Groups()) names.emplace(group.FileName());
    const bool right =
        names == std::set<std::string>{"x.txt", "z.txt"} && engine.FilesScanned() == 5;
    return right ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}
#endif

TEST(FolderWalker, NoFolderIsWalkedTwiceInARun) {
  TempTree tree;
  tree.File("top/x.txt", "x");
  tree.File("top/sub/y.txt", "y");
  ScanEngine engine;
  engine.Run({tree.Path("top"), tree.Path("top/sub"), tree.Path("top") + "/"}, {});
  EXPECT_EQ(engine.FilesScanned(), 2);
  EXPECT_EQ(engine.Groups().Count(), 0u);
}

#ifndef _WIN32  // names of any bytes
TEST(FolderWalker, NamesThatAreNotUtf8OrHoldANewlineAreFoundAsTheyAre) {
  TempTree tree;
  const std::string odd = "line\nbreak \xFF\xFE.txt";
  FileInBoth(tree, odd, "n");
  FileInBoth(tree, "dir \xE9\n/inner", "i");
  ScanEngine engine;
  engine.Run({tree.Path("one"), tree.Path("two")}, {});
  const auto groups = GroupPaths(engine.Groups());
  const auto expectedOdd =
      std::vector<std::string>{tree.Path("one/" + odd), tree.Path("two/" + odd)};
  const auto expectedInner = std::vector<std::string>{tree.Path("one/dir \xE9\n/inner"),
                                                      tree.Path("two/dir \xE9\n/inner")};
  EXPECT_THAT(groups, ::testing::UnorderedElementsAre(expectedOdd, expectedInner));
}
#endif

}  // namespace
}  // namespace corvane::testing
