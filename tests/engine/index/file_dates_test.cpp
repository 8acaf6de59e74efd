// Files dated far from today: grouped, kept exactly and deleted like any other.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/cleanup/copy_removal.h"
#include "engine/index/datetime.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using ::testing::IsEmpty;

struct Dated {
  const char* label;
  std::int64_t seconds;  // UTC, since 1970
};

// Before and after the range of a signed 64-bit count of nanoseconds (1677 to 2262), and inside.
constexpr Dated kDates[] = {
    {"1601-01-01", -11'644'473'600}, {"1970-01-01", 0},
    {"2261-06-01", 9'196'156'800},   {"2263-06-01", 9'259'228'800},
    {"2500-01-01", 16'725'225'600},
};

void SetModified(const std::string& path, FileTime time) {
  const timespec times[2] = {{static_cast<time_t>(time.seconds), time.nanoseconds},
                             {static_cast<time_t>(time.seconds), time.nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What the file system holds: some clamp to the range they can store (ext4: 1901 to 2446).
FileTime ModifiedOnDisk(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::lstat(path.c_str(), &facts), 0) << path;
  return {facts.st_mtim.tv_sec, static_cast<std::int32_t>(facts.st_mtim.tv_nsec)};
}

TEST(FileDates, CopiesOfAnyDateAreGroupedAndDeleted) {
  TempTree tree;
  for (const Dated& date : kDates) {
    for (const char* folder : {"a", "b"}) {
      const std::string path =
          tree.File(std::string(folder) + "/" + date.label + ".txt", date.label);
      SetModified(path, {date.seconds, 123'456'789});
    }
  }
  ScanEngine engine;
  engine.Run({tree.Path("a"), tree.Path("b")}, {});
  DuplicateIndex& groups = engine.Groups();
  ASSERT_EQ(groups.Count(), std::size(kDates));

  // From the last group down, so that a dropped group moves none still to come.
  for (std::size_t index = groups.Count(); index-- > 0;) {
    const DuplicateGroup& group = groups[index];
    SCOPED_TRACE(std::string(group.FileName()));
    ASSERT_EQ(group.LocationCount(), 2u);
    for (std::size_t location = 0; location < 2; ++location) {
      EXPECT_EQ(group.Identity(location).modified, ModifiedOnDisk(group.FullPath(location)));
    }
    const std::string second = group.FullPath(1);
    const std::size_t chosen[] = {1};
    const RemovalResult result = RemoveCopies(groups, index, chosen);
    EXPECT_EQ(result.outcome, RemovalOutcome::Dropped);
    EXPECT_THAT(result.notDeleted, IsEmpty());
    EXPECT_FALSE(Exists(second));
  }
}

// Times no file system here may hold still come back as they went in, both the modification
// time of a copy and the creation time that the group shows.
TEST(FileDates, TheIndexKeepsEveryTimeExactly) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    FileTime time;
    CalendarTime shown;
  };
  const Case cases[] = {
      {{-11'644'473'600, 999'999'999}, {1601, 1, 1, 0, 0, 0, 999}},
      {{0, 0}, {1970, 1, 1, 0, 0, 0, 0}},
      {{9'259'228'800 + 45'296, 5'000'000}, {2263, 6, 1, 12, 34, 56, 5}},
      {{16'725'225'600 + 86'399, 250'000'000}, {2500, 1, 1, 23, 59, 59, 250}},
  };
  DuplicateIndex index;
  const ArenaString folder = index.AddFolder("/nowhere");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const FileTime time = cases[i].time;
    const FileFacts facts{{1, i + 1, 7, time, time}, time};
    ASSERT_EQ(index.AddEntry("file" + std::to_string(i), folder, facts), AddOutcome::OpenedGroup);
    const DuplicateGroup& group = index[i];
    EXPECT_EQ(group.Identity(0).modified, time) << i;
    EXPECT_EQ(group.CreatedUtc(), time) << i;
    const CalendarTime shown = DecodeDateTime(group.Created());
    const CalendarTime& expected = cases[i].shown;
    EXPECT_EQ(std::vector<int>({shown.year, shown.month, shown.day, shown.hour, shown.minute,
                                shown.second, shown.millisecond}),
              std::vector<int>({expected.year, expected.month, expected.day, expected.hour,
                                expected.minute, expected.second, expected.millisecond}))
        << i;
  }
  // The far ends of the type are kept too, though no calendar shows them.
  for (const FileTime time : {FileTime{std::numeric_limits<std::int64_t>::min(), 0},
                              FileTime{std::numeric_limits<std::int64_t>::max(), 999'999'999},
                              FileTime{1, std::numeric_limits<std::int32_t>::min()}}) {
    const FileFacts facts{{1, 99, 7, time, time}, time};
    index.AddEntry("far" + std::to_string(time.seconds), folder, facts);
    EXPECT_EQ(index[index.Count() - 1].Identity(0).modified, time);
    EXPECT_EQ(index[index.Count() - 1].CreatedUtc(), time);
  }
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace corvane::testing
