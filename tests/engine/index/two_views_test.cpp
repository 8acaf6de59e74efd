// One file seen through two mounts (an overlay and its upper folder, a FUSE view and its source)
// has two device numbers and looks like two copies of itself. Removing "the copy" must never
// remove the only file. Needs root to mount; skipped elsewhere.

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/copy_removal.h"
#include "engine/platform/trash.h"
#include "tests/engine/private_mounts.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

enum class View { Overlay, Bindfs };

// Mounts the view of `source` at `view`; false when this system cannot.
bool MountView(View kind, const TempTree& tree, const std::string& source,
               const std::string& view) {
  if (kind == View::Overlay) {
    tree.Folder("lower");
    tree.Folder("work");
    const std::string options =
        "lowerdir=" + tree.Path("lower") + ",upperdir=" + source + ",workdir=" + tree.Path("work");
    return ::mount("overlay", view.c_str(), "overlay", 0, options.c_str()) == 0;
  }
  const std::string command = "bindfs '" + source + "' '" + view + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

bool SameText(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.good() || in.eof() ? read == text : false;
}

// Every way of taking a copy away, the view's path first and the source's first. The child's
// exit status is 0, or names the first case in which the file was lost or a copy counted done.
int RemoveThroughBothViews(View kind, const TempTree& tree) {
  const std::string source = tree.Folder("source");
  const std::string view = tree.Folder("view");
  const ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("data"));
  if (!MountView(kind, tree, source, view)) return kCannotMount;
  int failed = 0;
  int step = 0;
  for (const bool viewFirst : {true, false}) {
    for (const CleanupAction action :
         {CleanupAction::Delete, CleanupAction::MoveToTrash, CleanupAction::HardLink}) {
      ++step;
      tree.File("source/x.txt", "the only copy");
      ScanEngine engine;
      engine.Run(viewFirst ? std::vector{view, source} : std::vector{source, view}, {});
      if (engine.Groups().Count() != 1) {
        failed = failed != 0 ? failed : step;
        continue;
      }
      const CleanupResult result = CleanUp(engine.Groups(), KeepRule{}, action);
      if (result.copiesDone != 0 || !SameText(source + "/x.txt", "the only copy")) {
        failed = failed != 0 ? failed : step;
      }
    }
    // Chosen by hand, as "Delete Selected" does.
    ++step;
    ScanEngine engine;
    engine.Run(viewFirst ? std::vector{view, source} : std::vector{source, view}, {});
    const std::size_t chosen[] = {1};
    if (engine.Groups().Count() == 1) RemoveCopies(engine.Groups(), 0, chosen);
    if (!SameText(source + "/x.txt", "the only copy")) failed = failed != 0 ? failed : step;
  }
  ::umount2(view.c_str(), MNT_DETACH);
  return failed;
}

TEST(TwoViewsOfOneFile, NoRemovalTakesTheOnlyFile) {
  for (const View kind : {View::Overlay, View::Bindfs}) {
    const char* name = kind == View::Overlay ? "overlay" : "bindfs";
    SCOPED_TRACE(name);
    TempTree tree;
    const int status = WithPrivateMounts([&] { return RemoveThroughBothViews(kind, tree); });
    if (status == kCannotMount) {
      std::cerr << "[  SKIPPED ] " << name
                << ": cannot mount here (needs root; bindfs needs the bindfs package)\n";
      continue;
    }
    EXPECT_EQ(status, 0) << "the case numbered by this status lost the file or counted it done";
  }
}

}  // namespace
}  // namespace corvane::testing
