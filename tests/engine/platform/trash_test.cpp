// The desktop's trash: where a file goes, and the note that lets the desktop put it back.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/file_system.h"
#include "engine/platform/trash.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary so no bytes are changed; a file that cannot be opened gives an
// empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

FileIdentity IdentityOf(const std::string& path) {
  platform::NodeStatus status;
  EXPECT_TRUE(platform::StatPath(path, status)) << path;
  return status.identity;
}

// Takes the file's identity just before the move, so the trash sees the same file the scan would
// have met; one KeptCopy serves every call.
platform::TrashResult Trash(platform::Trash& trash, const std::string& folder,
                            const std::string& name) {
  static const KeptCopy kept;
  return trash.MoveToTrash({folder, name, IdentityOf(folder + "/" + name)}, kept.Scanned());
}

// Keeps the permission bits together with setuid, setgid and sticky, read with lstat so a link
// reports its own mode; a failed lstat leaves the zeroed struct and gives 0.
unsigned Mode(const std::string& path) {
  struct stat facts {};
  ::lstat(path.c_str(), &facts);
  return facts.st_mode & 07777;
}

TEST(HomeTrash, HoldsTheFileAndANoteOfWhereItWasAndWhen) {
  TempTree tree;
  const std::string home = tree.Path("data/Trash");
  // Holds a space, a percent sign, a two-byte UTF-8 character and a lone 0xFF byte, each of which
  // the note must escape.
  const std::string name = "a b%\xC3\xBC\xFF.txt";
  tree.File("A/" + name, "one");
  tree.File("B/" + name, "two");
  platform::Trash trash(home);

  const std::time_t before = std::time(nullptr);
  const platform::TrashResult first = Trash(trash, tree.Path("A"), name);
  const platform::TrashResult second = Trash(trash, tree.Path("B"), name);

  ASSERT_EQ(first.outcome, platform::TrashOutcome::Trashed) << first.error.message();
  ASSERT_EQ(second.outcome, platform::TrashOutcome::Trashed) << second.error.message();
  EXPECT_EQ(first.trashedAs, home + "/files/" + name);
  // The second file of the same name gets ".2" before its extension instead of replacing the
  // first.
  EXPECT_EQ(second.trashedAs, home + "/files/a b%\xC3\xBC\xFF.2.txt");
  EXPECT_FALSE(fs::exists(tree.Path("A/" + name)));
  EXPECT_EQ(ReadText(first.trashedAs), "one");
  EXPECT_EQ(ReadText(second.trashedAs), "two");
  for (const char* folder : {"", "/files", "/info"}) EXPECT_EQ(Mode(home + folder), 0700u);

  const std::string info = ReadText(home + "/info/a b%\xC3\xBC\xFF.2.txt.trashinfo");
  // The note's Path is percent-encoded: a space becomes %20, % becomes %25, and each byte of the
  // character and the 0xFF byte takes its hex form, while slashes stay.
  const std::string path = tree.Path("B") + "/a%20b%25%C3%BC%FF.txt";
  const std::string head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
  ASSERT_TRUE(info.starts_with(head) && info.ends_with("\n")) << info;
  const std::string date = info.substr(head.size(), info.size() - head.size() - 1);
  // YYYY-MM-DDTHH:MM:SS is 19 characters with no zone, so it is read back as local time.
  EXPECT_EQ(date.size(), 19u) << date;
  std::tm local{};
  const char* end = ::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
  ASSERT_TRUE(end != nullptr && *end == '\0') << date;
  // The note records no daylight-saving flag, so -1 lets mktime work it out.
  local.tm_isdst = -1;
  EXPECT_NEAR(static_cast<double>(std::mktime(&local)), static_cast<double>(before), 60.0);
}

// A name near the longest a folder entry holds: its trash form, and its note's name with
// ".trashinfo", are shortened before the extension; the note still names the file in full.
TEST(HomeTrash, ALongNameIsShortenedInTheTrashButNotInItsNote) {
  struct Case {
    const char* what;
    std::string stem;
    std::string extension;
  };
  std::string umlauts;
  for (int i = 0; i < 123; ++i) umlauts += "\xC3\xBC";
  // Sizes: 251 n plus ".txt" makes 255 bytes, 123 two-byte characters plus ".jpeg" make 251, and
  // 250 n make 250. None leaves room for ".trashinfo".
  const std::vector<Case> cases = {
      {"the longest name", std::string(251, 'n'), ".txt"},
      {"two-byte characters", umlauts, ".jpeg"},
      {"no extension", std::string(250, 'n'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const std::string home = tree.Path("data/Trash");
    const std::string name = c.stem + c.extension;
    tree.File("A/" + name, "one");
    tree.File("B/" + name, "two");
    platform::Trash trash(home);

    const platform::TrashResult first = Trash(trash, tree.Path("A"), name);
    const platform::TrashResult second = Trash(trash, tree.Path("B"), name);

    for (const platform::TrashResult* result : {&first, &second}) {
      ASSERT_EQ(result->outcome, platform::TrashOutcome::Trashed) << result->error.message();
      std::string trashName = fs::path(result->trashedAs).filename().string();
      const std::string ending = (result == &second ? ".2" : "") + c.extension;
      ASSERT_TRUE(trashName.ends_with(ending)) << trashName;
      const std::string kept = trashName.substr(0, trashName.size() - ending.size());
      // What remains before the ending must be a start of the original name, so only the stem is
      // cut.
      EXPECT_TRUE(name.starts_with(kept)) << trashName;
      // A byte of the form 10xxxxxx continues a UTF-8 character, so the byte after the cut must
      // not be one; in the umlaut stem the cut must fall at an even offset.
      EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << "a character cut";
      // ".trashinfo" adds ten bytes, so the trash name may be at most 245 bytes; for the ".2.txt"
      // copy that leaves at most 239 bytes of stem.
      EXPECT_LE(trashName.size() + std::string(".trashinfo").size(), 255u);
      const std::string note = ReadText(home + "/info/" + trashName.append(".trashinfo"));
      // Only the two-byte character needs escaping in these names; the note must hold the full
      // name, not the shortened one.
      std::string encoded = name;
      for (std::size_t at = 0; (at = encoded.find("\xC3\xBC", at)) != std::string::npos;) {
        encoded.replace(at, 2, "%C3%BC");
      }
      std::string line = "\nPath=" + tree.Path(result == &first ? "A" : "B");
      line += "/" + encoded + "\n";
      EXPECT_THAT(note, ::testing::HasSubstr(line));
    }
    EXPECT_EQ(ReadText(second.trashedAs), "two");
  }
}

TEST(HomeTrash, IsFoundThroughTheUsersDataFolder) {
  TempTree tree;
  tree.File("A/name.txt", "one");
  platform::TrashResult result;
  {
    // The variable is set only while the trash is built and used, and restored when the scope
    // ends.
    const ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("data"));
    platform::Trash trash;
    result = Trash(trash, tree.Path("A"), "name.txt");
  }

  EXPECT_EQ(result.outcome, platform::TrashOutcome::Trashed);
  EXPECT_EQ(result.trashedAs, tree.Path("data/Trash/files/name.txt"));
}

// Another file system: /dev/shm is a tmpfs of its own here, with /dev/shm as its top folder.
class OtherMountTrash : public ::testing::Test {
 protected:
  void SetUp() override {
    // If /dev/shm sits on the same device as /tmp, it is no second file system and these tests
    // have nothing to show.
    if (!fs::exists("/dev/shm") || IdentityOf("/dev/shm").device == IdentityOf("/tmp").device) {
      GTEST_SKIP() << "no second file system at /dev/shm";
    }
    std::error_code ignored;
    // symlink_status also finds a dangling link; TearDown would delete an existing trash, so the
    // test skips instead.
    if (fs::exists(fs::symlink_status(shared_, ignored)) ||
        fs::exists(fs::symlink_status(own_, ignored))) {
      GTEST_SKIP() << "/dev/shm already has a trash";
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(shared_, ignored);
    fs::remove_all(own_, ignored);
  }

  // Declared before own_, which is built from it, since members are initialised in declaration
  // order.
  const std::string uid_ = std::to_string(::getuid());
  const std::string shared_ = "/dev/shm/.Trash";
  const std::string own_ = "/dev/shm/.Trash-" + uid_;
};

TEST_F(OtherMountTrash, UsesTheSharedTrashOnlyWhenItIsARealStickyFolder) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string trashFolder;  // empty: no usable trash
  };
  const std::string elsewhere = "/dev/shm/corvane-sticky-elsewhere";
  const std::vector<Case> cases = {
      {"no trash yet", [] {}, own_},
      {"a sticky shared trash",
       [&] {
         fs::create_directory(shared_);
         ::chmod(shared_.c_str(), 01777);
       },
       shared_ + "/" + uid_},
      {"a shared trash without the sticky bit",
       [&] {
         fs::create_directory(shared_);
         ::chmod(shared_.c_str(), 0777);
       },
       own_},
      {"a link to a sticky folder",
       [&] {
         fs::create_directory(elsewhere);
         ::chmod(elsewhere.c_str(), 01777);
         // .Trash is then only a link to a sticky folder, which is not accepted as the shared
         // trash.
         fs::create_directory_symlink(elsewhere, shared_);
       },
       own_},
      {"a file where the own trash would be", [&] { std::ofstream(own_) << "x"; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file lives on /dev/shm, apart from the home trash, so a trash at that file system's top
    // folder is used instead.
    TempTree tree("/dev/shm");
    tree.File("A/name.txt", "one");
    c.setUp();
    platform::Trash trash(TempTree().Path("data/Trash"));

    const platform::TrashResult result = Trash(trash, tree.Path("A"), "name.txt");

    // An empty trashFolder means no trash can be used: NoTrash with an error, and the file stays
    // in place with its content.
    if (c.trashFolder.empty()) {
      EXPECT_EQ(result.outcome, platform::TrashOutcome::NoTrash);
      EXPECT_TRUE(result.error);
      EXPECT_EQ(ReadText(tree.Path("A/name.txt")), "one");
    } else {
      ASSERT_EQ(result.outcome, platform::TrashOutcome::Trashed) << result.error.message();
      // The shared trash gets a folder per user named by uid, while the own trash is .Trash-uid
      // itself.
      EXPECT_EQ(result.trashedAs, c.trashFolder + "/files/name.txt");
      EXPECT_EQ(Mode(c.trashFolder), 0700u);
      // Below a top folder the note holds the path from there.
      const std::string info = ReadText(c.trashFolder + "/info/name.txt.trashinfo");
      // For example, a file at /dev/shm/T/A/name.txt is noted as T/A/name.txt.
      const std::string relative = tree.Path("A/name.txt").substr(std::string("/dev/shm/").size());
      EXPECT_THAT(info, ::testing::HasSubstr("\nPath=" + relative + "\n"));
    }
    // Cleared after each case, so the next one starts with no trash, file or link at /dev/shm.
    std::error_code ignored;
    fs::remove_all(shared_, ignored);
    fs::remove_all(own_, ignored);
    fs::remove_all(elsewhere, ignored);
  }
}

}  // namespace
}  // namespace corvane::testing
