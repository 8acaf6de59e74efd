// A walk stays on the file system of its root. Needs the right to mount: runs as root in a mount
// namespace of its own, and is skipped elsewhere.

#include "tests/engine/private_mounts.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

TEST(MountBoundary, AnotherFileSystemBelowTheRootIsNotEntered) {
  TempTree tree;
  tree.File("top/a.txt", "x");
  tree.Folder("top/other");
  const int status = WithPrivateMounts([&] {
    if (::mount("none", tree.Path("top/other").c_str(), "tmpfs", 0, nullptr) != 0) {
      return kCannotMount;
    }
    tree.File("top/other/a.txt", "x");
    ScanEngine engine;
    engine.Run({tree.Path("top")}, {});
    const bool stayed = engine.FilesScanned() == 1 && engine.Groups().IsEmpty();
    // Given as a root of its own, it is walked.
    engine.Run({tree.Path("top"), tree.Path("top/other")}, {});
    const bool walkedAsRoot = engine.FilesScanned() == 2 && engine.Groups().Count() == 1;
    return stayed && walkedAsRoot ? 0 : 1;
  });
  if (status == kCannotMount) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_EQ(status, 0);
}

TEST(MountBoundary, AFolderBoundASecondTimeIsWalkedOnce) {
  TempTree tree;
  tree.File("top/data/a.txt", "x");
  tree.File("top/data/b.txt", "y");
  tree.Folder("top/again");
  const int status = WithPrivateMounts([&] {
    if (::mount(tree.Path("top/data").c_str(), tree.Path("top/again").c_str(), nullptr, MS_BIND,
                nullptr) != 0) {
      return kCannotMount;
    }
    ScanEngine engine;
    engine.Run({tree.Path("top")}, {});
    const bool once = engine.FilesScanned() == 2 && engine.Groups().IsEmpty();
    // The same folder through both of its paths, as two roots.
    engine.Run({tree.Path("top/data"), tree.Path("top/again")}, {});
    const bool rootsOnce = engine.FilesScanned() == 2 && engine.Groups().IsEmpty();
    return once && rootsOnce ? 0 : 1;
  });
  if (status == kCannotMount) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_EQ(status, 0);
}

// The trash folders of another file system lie at its top; elsewhere those names are folders
// like any other.
TEST(MountBoundary, TrashFoldersAtAFileSystemsTopAreNeverEntered) {
  TempTree tree;
  tree.Folder("top");
  const int status = WithPrivateMounts([&] {
    if (::mount("none", tree.Path("top").c_str(), "tmpfs", 0, nullptr) != 0) {
      return kCannotMount;
    }
    for (const char* trash : {".Trash/1000/files", ".Trash-1000/files", ".Trash-0/files"}) {
      tree.File("top/" + std::string(trash) + "/a.txt", "x");
    }
    tree.File("top/.Trash-x/a.txt", "x");
    tree.File("top/kept/a.txt", "x");
    tree.File("top/kept/.Trash-1000/a.txt", "x");
    ScanOptions options;
    options.dotFiles = true;
    ScanEngine engine;
    engine.Run({tree.Path("top")}, options);
    return engine.FilesScanned() == 3 ? 0 : 1;
  });
  if (status == kCannotMount) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace corvane::testing
