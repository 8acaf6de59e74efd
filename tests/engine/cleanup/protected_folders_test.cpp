// A protected folder is known by what it is, however it is written: the same folder through
// another path, a link or a mount holds its copies as the folder itself does.

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup_plan.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

// x.txt in pr/keep (which stays), in pr/prot and pr/prot/sub (which a protection must hold) and
// in pr/other (which always goes).
void BuildCopies(const TempTree& tree) {
  for (const char* folder : {"pr/keep", "pr/prot", "pr/prot/sub", "pr/other"}) {
    tree.File(std::string(folder) + "/x.txt", "same");
  }
}

// The copies a clean-up that keeps pr/keep's copy would act on, scanning `roots`.
std::set<std::string> GoingPaths(const std::vector<std::string>& roots,
                                 const std::vector<std::string>& protect) {
  ScanEngine engine;
  engine.Run(roots, {});
  const DuplicateIndex& groups = engine.Groups();
  const CleanupPlan plan = PlanCleanup(groups, {KeepRule::Kind::Below, WithSeparators("pr/keep")},
                                       ProtectedFolders(protect));
  std::set<std::string> going;
  for (const GroupPlan& group : plan.groups) {
    for (const std::size_t location : group.going) {
      std::string path = groups[group.group].FullPath(location);
      std::replace(path.begin(), path.end(), kPathSeparator, '/');
      going.insert(std::move(path));
    }
  }
  return going;
}

// The scan root is written "pr", relative to the tree, as a user in that folder writes it.
class ProtectedFolderWritings : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildCopies(tree_);
    tree_.Folder("pr/pro");
#ifndef _WIN32
    tree_.Symlink(tree_.Path("pr/prot"), "link");
    tree_.Symlink("pr", "relative");
#endif
    std::filesystem::current_path(NativePath(tree_.Root()));
  }
  void TearDown() override { std::filesystem::current_path(before_); }

  const std::filesystem::path before_ = std::filesystem::current_path();
  TempTree tree_;
};

TEST_F(ProtectedFolderWritings, EachWritingOfTheFolderHoldsItsCopies) {
  const std::set<std::string> held = {"pr/other/x.txt"};
  const std::set<std::string> none = {"pr/other/x.txt", "pr/prot/x.txt", "pr/prot/sub/x.txt"};
  const struct {
    std::string protect;
    std::set<std::string> going;
  } cases[] = {
      {tree_.Path("pr/prot"), held},  // absolute, the scan's root relative
      {"pr/prot", held},              // as the scan writes it
      {"pr//prot", held},             // a doubled separator
      {"pr/prot/", held},             // a trailing one
      {"pr/keep/../prot", held},      // up and down again
      {"./pr/prot", held},            // from "."
#ifdef _WIN32
      {"PR/Prot", held},  // in other letter case, where the file system ignores it
#else
      {"link", held},           // a symbolic link to it
      {"relative/prot", held},  // below a symbolic link to its parent
#endif
      {tree_.Path("pr"), {}},                                // a folder above it holds all below
      {"pr/prot/sub", {"pr/other/x.txt", "pr/prot/x.txt"}},  // a folder below it, only that
      {"pr/keep", none},                                     // another folder
      {"pr/pro", none},  // a name that begins the same holds nothing
  };
  for (const auto& [protect, going] : cases) {
    EXPECT_EQ(GoingPaths({"pr"}, {WithSeparators(protect)}), going) << protect;
  }
}

#ifndef _WIN32
constexpr int kCannotMount = 77;

// The same folder through a bind mount: the scan meets it through one path, the user names it
// through the other. Needs the right to mount: runs as root in a mount namespace of its own.
TEST(ProtectedFolderMounts, AFolderBoundElsewhereIsTheSameFolder) {
  TempTree tree;
  BuildCopies(tree);
  tree.Folder("bound");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(tree.Path("pr/prot").c_str(), tree.Path("bound").c_str(), nullptr, MS_BIND,
                nullptr) != 0 ||
        ::chdir(tree.Root().c_str()) != 0) {
      ::_exit(kCannotMount);
    }
    const std::set<std::string> held = {"pr/other/x.txt"};
    // Protected through the mount, scanned through the folder.
    const bool throughMount = GoingPaths({"pr"}, {tree.Path("bound")}) == held;
    // Scanned through the mount, protected through the folder.
    const bool throughFolder = GoingPaths({"pr/keep", "pr/other", "bound"}, {"pr/prot"}) == held;
    ::_exit(throughMount && throughFolder ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  if (code == kCannotMount) GTEST_SKIP() << "binding a folder is not allowed here (needs root)";
  EXPECT_EQ(code, 0);
}
#endif

}  // namespace
}  // namespace corvane::testing
