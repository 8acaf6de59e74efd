// Failures of the system in the middle of a run, made at a chosen moment by fakes of the platform
// layer's system calls: interrupted calls, reads that fail or come back short, files and folders
// the system refuses (which fail for root too, unlike permission bits), files that change between
// the listing and their comparison, and file systems that report a birth time of zero.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/scan/content_compare.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane {
// Failures name the time, not its bytes.
static void PrintTo(const FileTime& time, std::ostream* out) {
  *out << time.seconds << " s " << time.nanoseconds << " ns";
}
}  // namespace corvane

namespace corvane::testing {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// Sizes below are whole multiples of the comparer's block plus a remainder, so reads cross block
// boundaries.
constexpr std::int64_t kBlock = ContentComparer::kBlockSize;

// Bytes that differ from block to block, so that a block read at the wrong place shows.
std::string Content(std::int64_t size, char last = 'z') {
  // Byte i is 'a' + i % 23; the pattern repeats every 23 bytes, so blocks whose size is not a
  // multiple of 23 begin at different letters. Content(3) is "abz".
  std::string content(static_cast<std::size_t>(size), '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 23);
  // An empty string has no last byte to set.
  if (!content.empty()) content.back() = last;
  return content;
}

// Calls ::fstat directly rather than through the platform table, and gives 0 when fstat fails.
ino_t InodeOf(int descriptor) {
  struct stat facts {};
  return ::fstat(descriptor, &facts) == 0 ? facts.st_ino : 0;
}

// lstat gives a link's own inode rather than its target's; a failure is recorded and yields 0 from
// the zeroed struct.
ino_t InodeOf(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::lstat(path.c_str(), &facts), 0) << path;
  return facts.st_ino;
}

// Each call in each thread is interrupted once before it goes through, as a signal would.
bool Interrupted() {
  // Per thread, so a retry on one thread is not used up by a call on another. The first call in a
  // thread fails with EINTR and the next goes through, alternately.
  thread_local bool passNext = false;
  passNext = !passNext;
  if (passNext) errno = EINTR;
  return passNext;
}

// The unfaked run comes first, so a later mismatch can only come from the fake; a/lone has no copy
// and joins no group.
TEST(SystemFailure, ACallInterruptedBeforeItDidAnythingIsMadeAgain) {
  TempTree tree;
  for (const char* root : {"a", "b"}) {
    tree.File(std::string(root) + "/x", Content(2 * kBlock + 7));
    tree.File(std::string(root) + "/sub/y", "y");
  }
  tree.File("a/lone", "only here");
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b")};
  const Groups expected = {{tree.Path("a/sub/y"), tree.Path("b/sub/y")},
                           {tree.Path("a/x"), tree.Path("b/x")}};
  ASSERT_THAT(ScanGroups(roots), ::testing::UnorderedElementsAreArray(expected));

  using Install = void (*)(platform::SystemCalls&);
  struct Case {
    const char* call;
    Install install;
  };
  // Each case fakes one call; grouping matches the unfaked run only if the engine makes every
  // interrupted call again.
  const Case cases[] = {
      {"open",
       [](platform::SystemCalls& calls) {
         calls.open = [](const char* path, int flags) {
           return Interrupted() ? -1 : FakeSystemCalls::Real().open(path, flags);
         };
       }},
      {"openat",
       [](platform::SystemCalls& calls) {
         calls.openat = [](int folder, const char* name, int flags) {
           return Interrupted() ? -1 : FakeSystemCalls::Real().openat(folder, name, flags);
         };
       }},
      {"fstat",
       [](platform::SystemCalls& calls) {
         calls.fstat = [](int descriptor, struct stat* facts) {
           return Interrupted() ? -1 : FakeSystemCalls::Real().fstat(descriptor, facts);
         };
       }},
      {"statx",
       [](platform::SystemCalls& calls) {
         calls.statx = [](int folder, const char* name, int flags, unsigned mask,
                          struct statx* facts) {
           return Interrupted() ? -1
                                : FakeSystemCalls::Real().statx(folder, name, flags, mask, facts);
         };
       }},
      {"pread",
       [](platform::SystemCalls& calls) {
         calls.pread = [](int descriptor, void* buffer, std::size_t size, off_t offset) {
           return Interrupted() ? ssize_t{-1}
                                : FakeSystemCalls::Real().pread(descriptor, buffer, size, offset);
         };
       }},
      {"getdents64",
       [](platform::SystemCalls& calls) {
         calls.getdents64 = [](int descriptor, void* buffer, std::size_t size) {
           return Interrupted() ? ssize_t{-1}
                                : FakeSystemCalls::Real().getdents64(descriptor, buffer, size);
         };
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.call);
    FakeSystemCalls fake;
    test.install(fake.Calls());
    EXPECT_THAT(ScanGroups(roots), ::testing::UnorderedElementsAreArray(expected));
  }
}

// The file whose reads fail with EIO, and from which offset on.
struct ReadFault {
  // Kept in a global because ReadThatFails is a free function and has no other way to get its
  // target.
  ino_t inode = 0;
  std::int64_t from = 0;
};
ReadFault readFault;

// As a bad spot on a disk: any read that reaches the byte at `from` fails.
ssize_t ReadThatFails(int descriptor, void* buffer, std::size_t size, off_t offset) {
  // The read fails when its range [offset, offset + size) reaches past `from`. With from = kBlock
  // + 1, a read of the first block ends at kBlock and passes, while a read at offset kBlock fails.
  if (offset + static_cast<off_t>(size) > readFault.from &&
      InodeOf(descriptor) == readFault.inode) {
    errno = EIO;
    return -1;
  }
  return FakeSystemCalls::Real().pread(descriptor, buffer, size, offset);
}

TEST(SystemFailure, AFileWhoseReadFailsJoinsNoGroupIsNamedAndTheOthersStillGroup) {
  TempTree tree;
  const std::vector<std::string> names = {"a/x", "b/x", "c/x"};
  for (const std::string& name : names) tree.File(name, Content(3 * kBlock));
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b"), tree.Path("c")};

  // Each copy fails in turn at each of three offsets, nine runs in all.
  for (std::size_t failing = 0; failing < names.size(); ++failing) {
    // At the first block, part way, and at the last.
    for (const std::int64_t from : {std::int64_t{0}, kBlock + 1, 2 * kBlock}) {
      SCOPED_TRACE(names[failing] + " from " + std::to_string(from));
      // Reset before every run, since the fake reads it for the whole run.
      readFault = {InodeOf(tree.Path(names[failing])), from};
      Groups expected(1);
      // The two copies that still read in full are the expected group.
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != failing) expected[0].push_back(tree.Path(names[i]));
      }
      FakeSystemCalls fake;
      fake.Calls().pread = ReadThatFails;
      ScanEngine engine;
      engine.Run(roots, {});
      EXPECT_EQ(GroupPaths(engine.Groups()), expected);
      const UnreadSummary unread = engine.Unread();
      EXPECT_EQ(unread.folders, 0);
      EXPECT_EQ(unread.files, 1);
      // The flag is false here, as for every file named unread in this file, and the error is
      // io_error whichever offset failed.
      EXPECT_EQ(
          unread.examples,
          (std::vector<UnreadItem>{
              {tree.Path(names[failing]), std::make_error_code(std::errc::io_error), false, {}}}));
    }
  }
}

// Each copy is 3 * kBlock + 5 bytes, so at most 1000 bytes per read takes many reads per block.
TEST(SystemFailure, ShortReadsAreReadOnToTheEndOfTheFile) {
  TempTree tree;
  for (const char* root : {"a", "b"}) {
    tree.File(std::string(root) + "/same", Content(3 * kBlock + 5));
  }
  // Alike but for their very last byte.
  tree.File("a/differ", Content(3 * kBlock + 5, '1'));
  // The differ files can be told apart only if reading goes on to their last byte.
  tree.File("b/differ", Content(3 * kBlock + 5, '2'));

  FakeSystemCalls fake;
  // A file system may hand back less than asked for before the end of the file.
  fake.Calls().pread = [](int descriptor, void* buffer, std::size_t size, off_t offset) {
    return FakeSystemCalls::Real().pread(descriptor, buffer, std::min<std::size_t>(size, 1000),
                                         offset);
  };
  EXPECT_EQ(ScanGroups({tree.Path("a"), tree.Path("b")}),
            (Groups{{tree.Path("a/same"), tree.Path("b/same")}}));
  // IsIdentical is checked directly as well as through a scan.
  EXPECT_TRUE(IsIdentical(tree.Path("a/same"), tree.Path("b/same")));
  EXPECT_FALSE(IsIdentical(tree.Path("a/differ"), tree.Path("b/differ")));
}

// Names the system refuses to open, as a file without read permission or a folder without
// access, and the inode whose listing fails part way.
constexpr std::string_view kRefusedFile = "locked.dat";
constexpr std::string_view kRefusedFolder = "closed";
// Zero until the test sets it; ListingThatFails compares it with the inode of each folder listed.
ino_t listingFault = 0;

// O_DIRECTORY chooses which name is refused, so "closed" opened as a file or "locked.dat" opened
// as a folder still goes through.
bool Refused(std::string_view name, int flags) {
  return name == ((flags & O_DIRECTORY) != 0 ? kRefusedFolder : kRefusedFile);
}

int OpenRefusing(const char* path, int flags) {
  const std::string_view whole(path);
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
  if (Refused(whole.substr(whole.rfind('/') + 1), flags)) {
    errno = EACCES;
    return -1;
  }
  return FakeSystemCalls::Real().open(path, flags);
}

// openat already gets a bare name relative to its folder.
int OpenAtRefusing(int folder, const char* name, int flags) {
  if (Refused(name, flags)) {
    errno = EACCES;
    return -1;
  }
  return FakeSystemCalls::Real().openat(folder, name, flags);
}

ssize_t ListingThatFails(int descriptor, void* buffer, std::size_t size) {
  // Each listing call on that folder fails, from the first one on.
  if (InodeOf(descriptor) == listingFault) {
    errno = EIO;
    return -1;
  }
  return FakeSystemCalls::Real().getdents64(descriptor, buffer, size);
}

// inside.dat sits in a/closed and b/open, so it groups only while a/closed can be listed; c has no
// such folder.
TEST(SystemFailure, WhatCouldNotBeReadIsCountedOnceAndNamedWithTheSystemsReason) {
  TempTree tree;
  for (const char* root : {"a", "b", "c"}) {
    tree.File(std::string(root) + "/locked.dat", Content(2 * kBlock));
    tree.File(std::string(root) + "/free.dat", "free");
  }
  tree.File("a/closed/inside.dat", "in");
  tree.File("b/open/inside.dat", "in");
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b"), tree.Path("c")};
  const std::vector<std::string> freeGroup = {tree.Path("a/free.dat"), tree.Path("b/free.dat"),
                                              tree.Path("c/free.dat")};
  const std::vector<std::string> insideGroup = {tree.Path("a/closed/inside.dat"),
                                                tree.Path("b/open/inside.dat")};
  const std::vector<std::string> lockedGroup = {
      tree.Path("a/locked.dat"), tree.Path("b/locked.dat"), tree.Path("c/locked.dat")};
  // The unfaked run first proves all three groups form.
  ASSERT_THAT(ScanGroups(roots),
              ::testing::UnorderedElementsAre(freeGroup, insideGroup, lockedGroup));
  // Set only once the folder exists; it takes effect only in the case that installs
  // ListingThatFails.
  listingFault = InodeOf(tree.Path("a/closed"));

  const auto denied = std::make_error_code(std::errc::permission_denied);
  const auto ioError = std::make_error_code(std::errc::io_error);
  // The true flag marks a folder; it carries the system's reason, permission_denied.
  const UnreadItem closed = {tree.Path("a/closed"), denied, true, {}};
  struct Case {
    const char* what;
    bool refuseOpening;
    bool failListing;
    Groups groups;
    UnreadSummary unread;
  };
  // Refusing loses locked.dat entirely (three unread files) and, by closing a/closed, the inside
  // group. A failed listing loses only the inside group, and no file counts as unread.
  const Case cases[] = {
      // Each copy counts once, though the first is tried again for each later one.
      {"files and a folder refused",
       true,
       false,
       {freeGroup},
       {1,
        3,
        {closed,
         {tree.Path("a/locked.dat"), denied, false, {}},
         {tree.Path("b/locked.dat"), denied, false, {}},
         {tree.Path("c/locked.dat"), denied, false, {}}}}},
      {"a listing that fails",
       false,
       true,
       {freeGroup, lockedGroup},
       {1, 0, {{tree.Path("a/closed"), ioError, true, {}}}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    FakeSystemCalls fake;
    if (test.refuseOpening) {
      fake.Calls().open = OpenRefusing;
      fake.Calls().openat = OpenAtRefusing;
    }
    if (test.failListing) fake.Calls().getdents64 = ListingThatFails;
    ScanEngine engine;
    engine.Run(roots, {});
    // Compared without order, since the order of groups is not fixed here.
    EXPECT_THAT(GroupPaths(engine.Groups()), ::testing::UnorderedElementsAreArray(test.groups));
    const UnreadSummary unread = engine.Unread();
    EXPECT_EQ(unread.folders, test.unread.folders);
    EXPECT_EQ(unread.files, test.unread.files);
    // The walk and the grouping note what they meet on threads of their own.
    EXPECT_THAT(unread.examples, ::testing::UnorderedElementsAreArray(test.unread.examples));
  }
}

// What happens to both copies, once, at the chosen moment.
std::function<void()> change;
// Atomic because the fakes may fire on more than one thread; only the thread whose exchange sees
// false runs the change.
std::atomic<bool> changed{false};

// exchange returns the value before the swap, so only the first caller sees false.
void ChangeOnce() {
  if (!changed.exchange(true)) change();
}

// Both copies change the same way, so they still match each other; grouping is refused anyway,
// which shows the engine catches a change and not just unequal content. The unchanged cases check
// that the fakes alone break nothing.
TEST(SystemFailure, AFileThatChangesBeforeOrDuringItsComparisonJoinsNoGroup) {
  enum class Moment { WhenOpened, WhilePartWayRead };
  struct Case {
    const char* what;
    Moment moment;
    // A captureless lambda, so each case converts to this plain function pointer.
    void (*act)(const std::string& path);
    bool grouped;
  };
  const Case cases[] = {
      {"stays as it was", Moment::WhenOpened, [](const std::string&) {}, true},
      {"vanishes", Moment::WhenOpened,
       [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, false},
      {"turns into a folder", Moment::WhenOpened,
       [](const std::string& path) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
       },
       false},
      {"grows", Moment::WhenOpened,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kBlock + 150), 0); },
       false},
      {"shrinks", Moment::WhenOpened,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kBlock + 10), 0); }, false},
      {"stays as it was", Moment::WhilePartWayRead, [](const std::string&) {}, true},
      {"grows", Moment::WhilePartWayRead,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kBlock + 150), 0); },
       false},
      {"shrinks", Moment::WhilePartWayRead,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kBlock + 10), 0); }, false},
      {"shrinks to one block", Moment::WhilePartWayRead,
       [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), kBlock), 0); }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.what) +
                 (test.moment == Moment::WhenOpened ? " when opened" : " while read"));
    TempTree tree;
    const std::string a = tree.File("a/x", Content(kBlock + 100));
    const std::string b = tree.File("b/x", Content(kBlock + 100));
    // The fakes are captureless, so the change reaches them through this global std::function,
    // which holds references to this iteration's paths.
    change = [&] {
      test.act(a);
      test.act(b);
    };
    // Reset for each case so that the next change fires again.
    changed = false;
    FakeSystemCalls fake;
    if (test.moment == Moment::WhenOpened) {
      fake.Calls().open = [](const char* path, int flags) {
        if (std::string_view(path).ends_with("/b/x")) ChangeOnce();
        return FakeSystemCalls::Real().open(path, flags);
      };
      // The later file, b/x, is opened from its folder.
      fake.Calls().openat = [](int folder, const char* name, int flags) {
        // openat sees only a bare name, so this fires at the first file named x opened that way.
        if (std::string_view(name) == "x") ChangeOnce();
        return FakeSystemCalls::Real().openat(folder, name, flags);
      };
    } else {
      fake.Calls().pread = [](int descriptor, void* buffer, std::size_t size, off_t offset) {
        // Fires at the first read that starts at or past the first block, after a file's first
        // block is read.
        if (offset >= kBlock) ChangeOnce();
        return FakeSystemCalls::Real().pread(descriptor, buffer, size, offset);
      };
    }
    ScanEngine engine;
    engine.Run({tree.Path("a"), tree.Path("b")}, {});
    // Proves the chosen moment was actually reached during the run.
    EXPECT_TRUE(changed);
    EXPECT_EQ(GroupPaths(engine.Groups()), (test.grouped ? Groups{{a, b}} : Groups{}));
    // A file that changed was not refused: nothing is said to be unread.
    EXPECT_FALSE(engine.Unread().Any());
  }
}

// The birth time the faked statx reports, and whether it reports one at all.
struct BirthTime {
  // With reported false, STATX_BTIME is cleared from the mask, and the time still overwrites
  // stx_btime.
  bool reported = true;
  statx_timestamp time{};
};
BirthTime birthTime;

// The real call runs first; only on success are the mask bit and birth time replaced.
int StatWithBirthTime(int folder, const char* name, int flags, unsigned mask, struct statx* facts) {
  const int result = FakeSystemCalls::Real().statx(folder, name, flags, mask, facts);
  if (result == 0) {
    facts->stx_mask = birthTime.reported ? (facts->stx_mask | STATX_BTIME)
                                         : (facts->stx_mask & ~unsigned{STATX_BTIME});
    facts->stx_btime = birthTime.time;
  }
  return result;
}

// Absent or all-zero birth times fall back to the modification time; any other value, even one
// nanosecond or a time before the epoch, is kept.
TEST(SystemFailure, ABirthTimeOfZeroCountsAsNoneAndTheModificationTimeStandsIn) {
  TempTree tree;
  const std::string a = tree.File("a/x", "same");
  tree.File("b/x", "same");
  struct Case {
    const char* what;
    BirthTime reported;
    std::optional<FileTime> created;  // none: the modification time
  };
  const Case cases[] = {
      {"none", {false, {}}, std::nullopt},
      {"zero", {true, {0, 0, 0}}, std::nullopt},
      {"a nanosecond after the epoch", {true, {0, 1, 0}}, FileTime{0, 1}},
      {"a second after the epoch", {true, {1, 0, 0}}, FileTime{1, 0}},
      {"before the epoch", {true, {-1, 0, 0}}, FileTime{-1, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    birthTime = test.reported;
    FakeSystemCalls fake;
    fake.Calls().statx = StatWithBirthTime;
    platform::NodeStatus status;
    ASSERT_TRUE(platform::StatPath(a, status));
    // A zero modification time could not be told apart from a zero birth time, so it is ruled out
    // first.
    ASSERT_NE(status.identity.modified, (FileTime{0, 0}));
    const FileTime expected = test.created.value_or(status.identity.modified);
    EXPECT_EQ(status.created, expected);

    // The time the window shows as the group's created time.
    ScanEngine engine;
    // The fake stays installed for the run, so both copies get the same faked birth time.
    engine.Run({tree.Path("a"), tree.Path("b")}, {});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    EXPECT_EQ(engine.Groups()[0].CreatedUtc(), expected);
  }
}

}  // namespace
}  // namespace corvane::testing
