// Many files of one name and size that begin alike: each still joins the first group whose first
// copy it equals, in list order, checked against a plain file-by-file comparison.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

constexpr std::size_t kBlock = 65'536;

std::string ReadAll(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::pair<std::uint64_t, std::uint64_t> FileOf(const std::string& path) {
  platform::NodeStatus status;
  EXPECT_TRUE(platform::StatPath(path, status)) << path;
  return {status.identity.device, status.identity.inode};
}

// The grouping rule written out plainly: every file compared with every group of its name and
// size, in list order, by its whole content; a second path to a file in a group is no copy.
std::vector<std::vector<std::string>> GroupsByHand(const std::vector<std::string>& paths) {
  struct Group {
    std::string name;
    std::string content;
    std::vector<std::string> paths;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> files;
  };
  std::vector<Group> groups;
  for (const std::string& path : paths) {
    const std::string name = path.substr(path.rfind(kPathSeparator) + 1);
    const std::string content = ReadAll(path);
    const auto file = FileOf(path);
    Group* joined = nullptr;
    for (Group& group : groups) {
      if (group.name != name || group.content.size() != content.size()) continue;
      if (std::find(group.files.begin(), group.files.end(), file) != group.files.end()) continue;
      if (group.content == content) {
        joined = &group;
        break;
      }
    }
    if (joined == nullptr) joined = &groups.emplace_back(Group{name, content, {}, {}});
    joined->paths.push_back(path);
    joined->files.push_back(file);
  }
  std::vector<std::vector<std::string>> result;
  for (const Group& group : groups) {
    if (group.paths.size() > 1) result.push_back(group.paths);
  }
  return result;
}

TEST(SameKeyGroups, ManyFilesThatBeginAlikeGroupAsIfComparedOneByOne) {
  TempTree tree;
  const std::string sharedHead(kBlock, 'h');
  const std::string otherHead(kBlock, 'H');
  struct Kind {
    std::string name;
    // The content of the n-th file of this name.
    std::string (*content)(int n, const std::string& head, const std::string& other);
  };
  const Kind kinds[] = {
      // One first block, tails that repeat irregularly, so copies interleave with other files.
      {"data.bin",
       [](int n, const std::string& head, const std::string&) {
         return head + std::string(200, static_cast<char>('a' + (n * 7) % 5));
       }},
      // Two first blocks, three tails: groups that share a first block and groups that do not.
      {"mixed.bin",
       [](int n, const std::string& head, const std::string& other) {
         return (n % 2 == 0 ? head : other) + std::string(300, static_cast<char>('a' + n % 3));
       }},
      // Files of less than one block.
      {"small.txt",
       [](int n, const std::string&, const std::string&) {
         return std::string(100, static_cast<char>('a' + (n * 3) % 4));
       }},
  };
  // One file per root, so that the walk meets them in the order of the roots.
  std::vector<std::string> roots;
  std::vector<std::string> paths;
  for (int n = 0; n < 24; ++n) {
    for (const Kind& kind : kinds) {
      const std::string folder = kind.name + "/" + std::to_string(n);
      paths.push_back(tree.File(folder + "/" + kind.name, kind.content(n, sharedHead, otherHead)));
      roots.push_back(tree.Path(folder));
    }
    if (n == 12) {
      // A second path to a file met before is not a copy of it: it opens a group of its own
      // content, which the later copies of that content must pass by.
      tree.HardLink("data.bin/3/data.bin", "data.bin/link/data.bin");
      roots.push_back(tree.Path("data.bin/link"));
      paths.push_back(tree.Path("data.bin/link/data.bin"));
    }
  }

  const auto expected = GroupsByHand(paths);
  ASSERT_GE(expected.size(), 10u);
  EXPECT_EQ(ScanGroups(roots), expected);
}

}  // namespace
}  // namespace corvane::testing
