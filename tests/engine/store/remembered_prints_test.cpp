// A run's use of the store follows the walk depth first, holding only the folders it is in: the
// files of a folder met before and after one of its subfolders are all recalled, and only what
// the run did not meet is forgotten, and that only after a full run.

#include "engine/store/remembered_prints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/index/string_arena.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

class RememberedPrintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrintStore::Available()) GTEST_SKIP() << "this build keeps no print store";
    store_ = PrintStore::Open(cache_.Path("prints.sqlite"), [](const std::string&) {});
    ASSERT_TRUE(store_ && store_->Usable());
  }

  static FileIdentity IdentityOf(std::uint64_t inode) {
    FileIdentity identity;
    identity.device = 1;
    identity.inode = inode;
    identity.size = 100'000;
    identity.modified = {1'000, 0};
    identity.changed = {1'000, 0};
    return identity;
  }

  // Remembers `path` (folder and name) with a print of its own.
  void Keep(const std::string& folder, const std::string& name, std::uint64_t inode) {
    store_->Remember(folder, name, IdentityOf(inode), {inode, ContentPrint{inode, inode}});
  }

  AcceptedFile Met(const std::string& folder, const std::string& name, std::uint64_t inode) {
    return {strings_.Store(name), strings_.Store(folder), FileFacts{IdentityOf(inode), {}}};
  }

  std::vector<std::string> NamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const StoredFile& file : store_->FilesIn(folder)) names.push_back(file.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  TempTree cache_;
  std::unique_ptr<PrintStore> store_;
  StringArena strings_;
};

TEST_F(RememberedPrintsTest, AFolderMetAroundItsSubfolderKeepsItsRowsAndOnlyTheUnmetGo) {
  Keep("/d/p", "a", 1);
  Keep("/d/p", "c", 2);
  Keep("/d/p", "removed", 3);
  Keep("/d/p/q", "b", 4);
  Keep("/d/p/qq", "e", 5);
  Keep("/d/gone", "f", 6);
  Keep("/d/gone/deeper", "g", 7);
  Keep("/elsewhere", "h", 8);
  store_->Flush();

  for (const bool fullRun : {false, true}) {
    SCOPED_TRACE(fullRun ? "a full run" : "a stopped run");
    std::atomic<std::int64_t> reused{0};
    RememberedPrints remembered(*store_, reused, {"/d"});
    // Depth first: p's files on both sides of its subfolders, and a sibling whose name begins
    // with another's.
    std::vector<AcceptedFile> batch{Met("/d/p", "a", 1), Met("/d/p/q", "b", 4), Met("/d/p", "c", 2),
                                    Met("/d/p/qq", "e", 5)};
    remembered.Recall(batch);
    std::vector<AcceptedFile> later{Met("/d/p", "new", 9)};
    remembered.Recall(later);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      EXPECT_TRUE(batch[i].facts.storedContent.has_value()) << batch[i].name.View();
    }
    EXPECT_FALSE(later[0].facts.storedContent.has_value());
    EXPECT_EQ(reused.load(), 4);
    remembered.Finish(fullRun);

    EXPECT_EQ(NamesIn("/d/p"), (fullRun ? std::vector<std::string>{"a", "c"}
                                        : std::vector<std::string>{"a", "c", "removed"}));
    EXPECT_EQ(NamesIn("/d/p/q"), std::vector<std::string>{"b"});
    EXPECT_EQ(NamesIn("/d/p/qq"), std::vector<std::string>{"e"});
    EXPECT_EQ(NamesIn("/d/gone").empty(), fullRun);
    EXPECT_EQ(NamesIn("/d/gone/deeper").empty(), fullRun);
    EXPECT_EQ(NamesIn("/elsewhere"), std::vector<std::string>{"h"});
  }
}

// A folder the walk comes back to after leaving it gives nothing the second time: its names met
// the first time would otherwise look unmet and be forgotten.
TEST_F(RememberedPrintsTest, AFolderMetAgainAfterTheWalkLeftItForgetsNothingItMet) {
  Keep("/d/p", "a", 1);
  Keep("/d/p", "b", 2);
  Keep("/d/r", "c", 3);
  store_->Flush();
  std::atomic<std::int64_t> reused{0};
  RememberedPrints remembered(*store_, reused, {"/d"});
  std::vector<AcceptedFile> batch{Met("/d/p", "a", 1), Met("/d/r", "c", 3), Met("/d/p", "b", 2)};
  remembered.Recall(batch);
  remembered.Finish(true);
  EXPECT_EQ(NamesIn("/d/p"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(NamesIn("/d/r"), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace corvane::testing
