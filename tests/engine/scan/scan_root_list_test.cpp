// The drive list's lines beyond the volumes: folders the user adds, and the check they pass.

#include <sys/stat.h>

#include "engine/platform/folder_check.h"
#include "engine/scan/scan_root_list.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

// FolderLine puts the last part of the path first and the whole path after it in parentheses; a
// trailing slash is dropped before either is taken.
TEST(ScanRootList, FolderLinesReadLikeVolumeLines) {
  struct Case {
    std::string path;
    std::string line;
  };
  // Bytes that are not valid text pass through unchanged, and "/" has no last part, so its name is
  // empty and the line starts with a space.
  const Case cases[] = {
      {"/home/ann/Pictures", "Pictures (/home/ann/Pictures)"},
      {"/home/ann/Pictures/", "Pictures (/home/ann/Pictures)"},
      {"/srv/backup copy", "backup copy (/srv/backup copy)"},
      {"/data/\xff\xfe", "\xff\xfe (/data/\xff\xfe)"},
      {"/", " (/)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderLine(c.path), c.line) << c.path;
}

TEST(ScanRootList, FoldersFollowVolumesOnceEachAndOnlyFoldersGo) {
  // Two volume lines take indexes 0 and 1; the first volume's line is built from its second field.
  ScanRootList list({{"/", "System", "ext4"}, {"/media/usb", "", "vfat"}});
  // The first folder added goes right after the volumes, at index 2.
  EXPECT_EQ(list.AddFolder("/home/ann").line, 2u);
  EXPECT_TRUE(list.AddFolder("/home/ann").isNew == false);
  // A trailing slash names the same folder, so nothing is added and the existing line is given
  // back.
  const ScanRootList::Added again = list.AddFolder("/home/ann/");
  EXPECT_FALSE(again.isNew);
  EXPECT_EQ(again.line, 2u);
  // A folder equal to a volume's mount point is not added; the volume's index is returned instead.
  const ScanRootList::Added volume = list.AddFolder("/media/usb");  // a volume's mount point
  EXPECT_FALSE(volume.isNew);
  EXPECT_EQ(volume.line, 1u);
  EXPECT_TRUE(list.AddFolder("/srv/photos").isNew);
  // Two volumes plus /home/ann and /srv/photos make four lines.
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(list.At(0).line, "System (/)");
  EXPECT_EQ(list.At(3).line, "photos (/srv/photos)");

  // Index 0 is a volume and index 9 is past the end, so both removals are refused; only the folder
  // at index 2 goes.
  EXPECT_FALSE(list.Remove(0));
  EXPECT_FALSE(list.Remove(9));
  EXPECT_TRUE(list.Remove(2));
  EXPECT_EQ(list.Folders(), std::vector<std::string>{"/srv/photos"});
  // After the removal, /srv/photos moves up from index 3 to index 2.
  EXPECT_EQ(list.ScanRootAt(0), "/");
  EXPECT_EQ(list.ScanRootAt(2), "/srv/photos");
}

// ResolveFolder gives the real path with links followed and a trailing slash dropped, or an empty
// string plus the system's reason.
TEST(FolderCheck, ResolvesLinksAndRefusesWhatCannotBeScanned) {
  TempTree tree;
  tree.Folder("real/inner");
  tree.File("plain.txt", "x");
  tree.Symlink(tree.Path("real"), "link");
  tree.Symlink(tree.Path("gone"), "dangling");
  struct Case {
    std::string path;
    std::string real;
    std::errc error;
  };
  const Case cases[] = {
      {tree.Path("real"), tree.Path("real"), std::errc{}},
      {tree.Path("real/inner/"), tree.Path("real/inner"), std::errc{}},
      {tree.Path("link"), tree.Path("real"), std::errc{}},
      {tree.Path("link/inner"), tree.Path("real/inner"), std::errc{}},
      {tree.Path("missing"), "", std::errc::no_such_file_or_directory},
      {tree.Path("dangling"), "", std::errc::no_such_file_or_directory},
      {tree.Path("plain.txt"), "", std::errc::not_a_directory},
      {"", "", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    std::error_code error;
    EXPECT_EQ(platform::ResolveFolder(c.path, error), c.real) << c.path;
    // An empty errc marks a case that must succeed, so the error must stay clear.
    if (c.error == std::errc{}) {
      EXPECT_FALSE(error) << c.path;
    } else {
      EXPECT_EQ(error, c.error) << c.path;
    }
  }
}

TEST(FolderCheck, RefusesAFolderThatCannotBeListed) {
  TempTree tree;
  // Mode 0 takes away every permission, and the check runs unprivileged because root would pass
  // the permission bits anyway.
  const std::string closed = tree.Folder("closed");
  ::chmod(closed.c_str(), 0);
  // The mode is restored right after this call and before the assertion, so the folder is open
  // again whatever the result.
  const int status = RunUnprivileged([&] {
    std::error_code error;
    return platform::ResolveFolder(closed, error).empty() && error == std::errc::permission_denied
               ? 0
               : 1;
  });
  ::chmod(closed.c_str(), 0755);
  EXPECT_EQ(status, 0);
}

// Roots in list order: a volume, then a folder inside it. Its files must count once.
TEST(ScanRootList, AFolderInsideASelectedRootIsWalkedOnce) {
  // The three roots overlap: the tree's root holds Pictures, which holds old.
  TempTree tree;
  tree.File("top.txt", "t");
  tree.File("Pictures/a.jpg", "same");
  tree.File("Pictures/old/a.jpg", "same");
  ScanEngine engine;
  // Although Pictures and Pictures/old are reached both as roots and through the first root, three
  // files means each was scanned once.
  engine.Run({tree.Root(), tree.Path("Pictures"), tree.Path("Pictures/old")}, {});
  EXPECT_EQ(engine.FilesScanned(), 3);
  // Only the two files holding "same" form a group; top.txt has no copy.
  EXPECT_EQ(GroupPaths(engine.Groups()),
            (std::vector<std::vector<std::string>>{
                {tree.Path("Pictures/a.jpg"), tree.Path("Pictures/old/a.jpg")}}));
}

}  // namespace
}  // namespace corvane::testing
