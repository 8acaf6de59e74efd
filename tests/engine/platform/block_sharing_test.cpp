// Sharing the copies' blocks with the kept copy, on real Btrfs and XFS file systems made by the
// test, and the clear refusal where a file system cannot (tmpfs, ext4, XFS made without reflink).
// Mounting needs root: those tests are skipped elsewhere, with the reason.

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/sharing_probe.h"
#include "engine/platform/block_sharing.h"
#include "engine/platform/file_system.h"
#include "tests/engine/file_system_image.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Bytes no file system could take for zeros or for another file's, the same for the same seed.
std::string Noise(std::int64_t size, unsigned seed) {
  std::mt19937 pick(seed);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (char& byte : bytes) byte = static_cast<char>(pick());
  return bytes;
}

// Read through the stream buffer in bulk: byte by byte, 16 MiB takes seconds in a sanitizer build.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  return std::move(whole).str();
}

// Writes `bytes` into the file at `offset`, in place.
void WriteInto(const std::string& path, std::int64_t offset, const std::string& bytes) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0) << path;
  EXPECT_EQ(::pwrite(file, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  ::close(file);
}

// The bytes of the file that lie in extents shared with another file, asked of the file system
// here, not through the code under test.
std::int64_t SharedBytesOf(const std::string& path) {
  constexpr std::uint32_t kExtents = 512;
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  if (file < 0 || ::fstat(file, &facts) != 0) return -1;
  std::vector<std::uint64_t> room((sizeof(fiemap) + kExtents * sizeof(fiemap_extent)) / 8 + 1);
  fiemap& map = *::new (static_cast<void*>(room.data())) fiemap;
  map.fm_start = 0;
  map.fm_length = FIEMAP_MAX_OFFSET;
  map.fm_mapped_extents = 0;
  map.fm_reserved = 0;
  map.fm_flags = FIEMAP_FLAG_SYNC;
  map.fm_extent_count = kExtents;
  const int answer = ::ioctl(file, FS_IOC_FIEMAP, &map);
  ::close(file);
  if (answer != 0) return -1;
  std::int64_t shared = 0;
  for (std::uint32_t i = 0; i < map.fm_mapped_extents; ++i) {
    const fiemap_extent& extent = map.fm_extents[i];
    const auto end = std::min<std::int64_t>(
        static_cast<std::int64_t>(extent.fe_logical + extent.fe_length), facts.st_size);
    if ((extent.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
      shared += end - static_cast<std::int64_t>(extent.fe_logical);
    }
  }
  return shared;
}

// What a user sees of a file, its name aside: a sharing changes none of it.
struct Facts {
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
  off_t size = 0;
  std::array<std::int64_t, 6> times{};  // accessed, modified, changed: seconds and nanoseconds

  friend bool operator==(const Facts&, const Facts&) = default;
};

Facts FactsOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  Facts facts{s.st_ino, s.st_mode, s.st_uid, s.st_gid, s.st_nlink, s.st_size, {}};
  facts.times = {s.st_atim.tv_sec,  s.st_atim.tv_nsec, s.st_mtim.tv_sec,
                 s.st_mtim.tv_nsec, s.st_ctim.tv_sec,  s.st_ctim.tv_nsec};
  return facts;
}

// Every file below `root`, by its path, with its facts: names, owners, modes and times.
std::map<std::string, Facts> TreeFacts(const std::string& root) {
  std::map<std::string, Facts> facts;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) facts[entry.path().string()] = FactsOf(entry.path().string());
  }
  return facts;
}

std::int64_t FreeBytes(const std::string& path) {
  ::sync();
  struct statvfs facts {};
  EXPECT_EQ(::statvfs(path.c_str(), &facts), 0);
  return static_cast<std::int64_t>(facts.f_bavail * facts.f_frsize);
}

void Scan(ScanEngine& engine, const std::string& root, const std::vector<const char*>& folders) {
  std::vector<std::string> roots;
  roots.reserve(folders.size());
  for (const char* folder : folders) roots.push_back(root + "/" + folder);
  engine.Run(roots, {});
}

KeepRule KeepUnder(const std::string& folder) { return {KeepRule::Kind::Below, folder}; }

class SharingFileSystem : public ::testing::TestWithParam<FileSystemKind> {
 protected:
  void OnFileSystem(const std::function<void(const std::string& root)>& body) {
    const int status = OnNewFileSystem(GetParam(), body);
    if (status == kCannotMount) GTEST_SKIP() << CannotMountReason(GetParam());
    EXPECT_EQ(status, 0) << "the child with the file system failed: see above";
  }
};

std::string FileSystemName(const ::testing::TestParamInfo<FileSystemKind>& info) {
  return NameOf(info.param);
}

// Two pieces of the file system's requests, the last ending inside a block; and a file of a
// few blocks, its last one partly used.
constexpr std::int64_t kBigSize = 16 * kMiB + 1234;
constexpr std::int64_t kSmallSize = 5000;

TEST_P(SharingFileSystem, CopiesShareTheKeptBlocksAndKeepEverythingElse) {
  OnFileSystem([](const std::string& root) {
    const std::string big = Noise(kBigSize, 1);
    const std::string small = Noise(kSmallSize, 2);
    for (const char* folder : {"A", "B", "C"}) {
      fs::create_directory(root + "/" + folder);
      std::ofstream(root + "/" + folder + "/big.bin", std::ios::binary) << big;
    }
    for (const char* folder : {"A", "B"}) {
      std::ofstream(root + "/" + folder + "/small.dat", std::ios::binary) << small;
    }
    // Owners, modes and times of their own, which a hard link would have made the kept copy's.
    ASSERT_EQ(::chown((root + "/B/big.bin").c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod((root + "/B/big.bin").c_str(), 0600), 0);
    const struct timespec past[2] = {{1'000'000'000, 5}, {1'000'000'000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root + "/C/big.bin").c_str(), past, 0), 0);
    ScanEngine engine;
    Scan(engine, root, {"A", "B", "C"});
    ASSERT_EQ(engine.Groups().Count(), 2u);
    // After the scan, which read them: a read may move the access time.
    const std::map<std::string, Facts> before = TreeFacts(root);
    const auto groups = GroupPaths(engine.Groups());
    const std::int64_t freeBefore = FreeBytes(root);

    const CleanupResult result =
        CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);

    EXPECT_THAT(result.notCleaned, IsEmpty());
    EXPECT_THAT(result.cannotShare, IsEmpty());
    EXPECT_EQ(result.copiesDone, 3u);
    EXPECT_EQ(result.alreadyShared, 0u);
    EXPECT_EQ(result.bytesShared, 2 * kBigSize + kSmallSize);
    EXPECT_EQ(result.bytesFreed, 0);
    // Every name, owner, mode and time as it was; both files stay in their groups.
    EXPECT_EQ(TreeFacts(root), before);
    EXPECT_EQ(GroupPaths(engine.Groups()), groups);
    for (const char* path : {"A/big.bin", "B/big.bin", "C/big.bin"}) {
      EXPECT_EQ(SharedBytesOf(root + "/" + path), kBigSize) << path;
      EXPECT_EQ(ReadWhole(root + "/" + path), big) << path;
    }
    for (const char* path : {"A/small.dat", "B/small.dat"}) {
      EXPECT_EQ(SharedBytesOf(root + "/" + path), kSmallSize) << path;
      EXPECT_EQ(ReadWhole(root + "/" + path), small) << path;
    }
    // What was shared is free now (the file system's own records take a little).
    EXPECT_GE(FreeBytes(root) - freeBefore, result.bytesShared * 9 / 10);

    const CleanupResult again =
        CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);
    EXPECT_THAT(again.notCleaned, IsEmpty());
    EXPECT_EQ(again.copiesDone, 3u);
    EXPECT_EQ(again.alreadyShared, 3u);
    EXPECT_EQ(again.bytesShared, 0);

    // An edit of one copy afterwards leaves the others as they were.
    WriteInto(root + "/B/big.bin", 10, "edited");
    EXPECT_EQ(ReadWhole(root + "/A/big.bin"), big);
    EXPECT_EQ(ReadWhole(root + "/C/big.bin"), big);
    EXPECT_NE(ReadWhole(root + "/B/big.bin"), big);
  });
}

// 10 MiB with 3 MiB of holes: data at [0, 3), [4, 6) and [8, 10) MiB. With `setAside` the holes
// are blocks set aside first (fallocate) and never written, which Btrfs shares like data.
constexpr std::int64_t kSparseSize = 10 * kMiB;
constexpr std::int64_t kSparseData = 7 * kMiB;
constexpr std::array<std::pair<std::int64_t, std::int64_t>, 3> kSparsePieces = {
    {{0, 3 * kMiB}, {4 * kMiB, 6 * kMiB}, {8 * kMiB, 10 * kMiB}}};

void WriteSparse(const std::string& path, bool setAside) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0) << path;
  ASSERT_EQ(setAside ? ::fallocate(file, 0, 0, kSparseSize) : ::ftruncate(file, kSparseSize), 0);
  const std::string data = Noise(kSparseSize, 7);
  for (const auto& [from, to] : kSparsePieces) {
    const auto length = static_cast<std::size_t>(to - from);
    EXPECT_EQ(::pwrite(file, data.data() + from, length, from), static_cast<ssize_t>(length));
  }
  ::close(file);
}

TEST_P(SharingFileSystem, OnlyTheBytesThatHoldDataCountAsShared) {
  OnFileSystem([](const std::string& root) {
    for (const bool setAside : {false, true}) {
      SCOPED_TRACE(setAside ? "holes set aside, never written" : "holes");
      for (const char* folder : {"A", "B", "C"}) {
        fs::remove_all(root + "/" + folder);
        fs::create_directory(root + "/" + folder);
        WriteSparse(root + "/" + folder + "/x.bin", setAside);
      }
      const std::string bytes = ReadWhole(root + "/A/x.bin");
      ScanEngine engine;
      Scan(engine, root, {"A", "B", "C"});

      const CleanupResult result =
          CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);

      EXPECT_THAT(result.notCleaned, IsEmpty());
      EXPECT_EQ(result.copiesDone, 2u);
      EXPECT_EQ(result.bytesShared, 2 * kSparseData);
      EXPECT_FALSE(result.sharedCompressed);
      for (const char* folder : {"B", "C"}) {
        EXPECT_EQ(ReadWhole(root + "/" + folder + "/x.bin"), bytes) << folder;
      }
    }
  });
}

// The copy the fake below writes to, between the sharing's checks and the file system's compare.
struct WriteBeforeCompare {
  static inline ino_t copy = 0;  // none when 0
  static inline std::string path;
  static inline std::int64_t at = -1;  // where it wrote; -1 before it did
};

int WriteIntoCopyBeforeItsSecondPiece(int descriptor, unsigned long request, void* argument) {
  if (request == FIDEDUPERANGE && WriteBeforeCompare::at < 0) {
    const auto& range = *static_cast<file_dedupe_range*>(argument);
    struct stat facts {};
    if (range.src_offset > 0 && ::fstat(static_cast<int>(range.info[0].dest_fd), &facts) == 0 &&
        facts.st_ino == WriteBeforeCompare::copy) {
      WriteBeforeCompare::at = static_cast<std::int64_t>(range.src_offset) + 10;
      WriteInto(WriteBeforeCompare::path, WriteBeforeCompare::at, "another");
    }
  }
  return FakeSystemCalls::Real().ioctl(descriptor, request, argument);
}

// Copy B and the kept copy A, changed after the scan; C is the copy that nothing happens to.
TEST_P(SharingFileSystem, WhatChangedSinceTheScanIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const std::string& root)> change;  // after the scan
    LeftBecause because;                                  // for B, and for C when not shared
    bool otherShared;                                     // whether C was shared
  };
  const std::vector<Case> cases = {
      {"copy written to, same size",
       [](const std::string& root) { WriteInto(root + "/B/x.bin", 0, "other bytes"); },
       LeftBecause::ChangedSinceScan, true},
      {"copy written to between its check and the compare",
       [](const std::string& root) {
         WriteBeforeCompare::copy = Inode(root + "/B/x.bin");
         WriteBeforeCompare::path = root + "/B/x.bin";
       },
       LeftBecause::ChangedSinceScan, true},
      {"kept copy swapped for another file of the same bytes",
       [](const std::string& root) {
         const std::string swapped = root + "/A/x.new";
         std::ofstream(swapped, std::ios::binary) << ReadWhole(root + "/A/x.bin");
         fs::rename(swapped, root + "/A/x.bin");
       },
       LeftBecause::KeptCopyChanged, false},
  };
  OnFileSystem([&](const std::string& root) {
    // Two pieces of the file system's requests: the write between check and compare goes into the
    // second.
    const std::string bytes = Noise(16 * kMiB + 5000, 3);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      fs::remove_all(root + "/A");
      fs::remove_all(root + "/B");
      fs::remove_all(root + "/C");
      for (const char* folder : {"A", "B", "C"}) {
        fs::create_directory(root + "/" + folder);
        std::ofstream(root + "/" + folder + "/x.bin", std::ios::binary) << bytes;
      }
      ScanEngine engine;
      Scan(engine, root, {"A", "B", "C"});
      WriteBeforeCompare::copy = 0;
      WriteBeforeCompare::at = -1;
      c.change(root);
      std::string copyNow = ReadWhole(root + "/B/x.bin");
      FakeSystemCalls fakes;
      fakes.Calls().ioctl = WriteIntoCopyBeforeItsSecondPiece;

      const CleanupResult result =
          CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);

      // In location order: B, then C when it was left too.
      ASSERT_EQ(result.notCleaned.size(), c.otherShared ? 1u : 2u);
      EXPECT_EQ(result.notCleaned[0].path, root + "/B/x.bin");
      EXPECT_EQ(result.notCleaned[0].because, c.because);
      EXPECT_EQ(result.copiesDone, c.otherShared ? 1u : 0u);
      EXPECT_THAT(result.cannotShare, IsEmpty());
      // Nothing is lost: B holds what was written to it, and shares no block it did not hold
      // the kept copy's bytes in.
      if (WriteBeforeCompare::at >= 0) {
        copyNow.replace(static_cast<std::size_t>(WriteBeforeCompare::at), 7, "another");
      }
      EXPECT_EQ(ReadWhole(root + "/B/x.bin"), copyNow);
      EXPECT_EQ(ReadWhole(root + "/A/x.bin"), bytes);
      EXPECT_EQ(ReadWhole(root + "/C/x.bin"), bytes);
      EXPECT_LT(SharedBytesOf(root + "/B/x.bin"), static_cast<std::int64_t>(bytes.size()));
      EXPECT_EQ(SharedBytesOf(root + "/C/x.bin"),
                c.otherShared ? static_cast<std::int64_t>(bytes.size()) : 0);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(CanShare, SharingFileSystem,
                         ::testing::Values(FileSystemKind::Xfs, FileSystemKind::Btrfs),
                         FileSystemName);

// Btrfs stores the copies compressed: the space freed is smaller than the bytes shared, and the
// result says so.
class CompressedSharingFileSystem : public SharingFileSystem {};

TEST_P(CompressedSharingFileSystem, SaysTheCopiesAreStoredCompressed) {
  OnFileSystem([](const std::string& root) {
    std::string text;
    while (text.size() < static_cast<std::size_t>(2 * kMiB)) {
      text += "line " + std::to_string(text.size() % 9973) + " of a log that packs well\n";
    }
    for (const char* folder : {"A", "B"}) {
      fs::create_directory(root + "/" + folder);
      std::ofstream(root + "/" + folder + "/log.txt", std::ios::binary) << text;
    }
    ScanEngine engine;
    Scan(engine, root, {"A", "B"});

    const CleanupResult result =
        CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);

    EXPECT_THAT(result.notCleaned, IsEmpty());
    EXPECT_EQ(result.copiesDone, 1u);
    EXPECT_EQ(result.bytesShared, static_cast<std::int64_t>(text.size()));
    EXPECT_TRUE(result.sharedCompressed);
    EXPECT_EQ(ReadWhole(root + "/B/log.txt"), text);
  });
}

INSTANTIATE_TEST_SUITE_P(Compressed, CompressedSharingFileSystem,
                         ::testing::Values(FileSystemKind::BtrfsCompressed), FileSystemName);

int dedupeRequests = 0;  // with bytes to share, not the probes' requests for none

int CountingDedupeRequests(int descriptor, unsigned long request, void* argument) {
  if (request == FIDEDUPERANGE && static_cast<file_dedupe_range*>(argument)->src_length > 0) {
    ++dedupeRequests;
  }
  return FakeSystemCalls::Real().ioctl(descriptor, request, argument);
}

class NoSharingFileSystem : public SharingFileSystem {};

// Told once for the file system, before anything is done where the probe can tell, and at the
// first real request where only that tells (XFS made without reflink).
TEST_P(NoSharingFileSystem, IsToldOnceAndNothingIsTouched) {
  OnFileSystem([](const std::string& root) {
    for (const char* folder : {"A", "B", "C"}) {
      fs::create_directory(root + "/" + folder);
      std::ofstream(root + "/" + folder + "/x.bin", std::ios::binary) << Noise(20000, 4);
    }
    for (const char* folder : {"A", "B"}) {
      std::ofstream(root + "/" + folder + "/y.bin", std::ios::binary) << Noise(9000, 5);
    }
    ScanEngine engine;
    Scan(engine, root, {"A", "B", "C"});
    const std::map<std::string, Facts> before = TreeFacts(root);
    const CleanupPlan plan = PlanCleanup(engine.Groups(), KeepUnder(root + "/A"));
    FakeSystemCalls fakes;
    fakes.Calls().ioctl = CountingDedupeRequests;
    dedupeRequests = 0;

    const SharingProbe probe = ProbeSharing(engine.Groups(), plan);
    const CleanupResult afterProbe =
        CleanUpAsPlanned(engine.Groups(), probe.plan, CleanupAction::ShareSpace);
    const CleanupResult unprobed =
        CleanUp(engine.Groups(), KeepUnder(root + "/A"), CleanupAction::ShareSpace);

    std::vector<FileSystemCannotShare> told = probe.cannotShare;
    told.insert(told.end(), afterProbe.cannotShare.begin(), afterProbe.cannotShare.end());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].copies, 3u);
    EXPECT_EQ(told[0].folder, root + "/A");
    ASSERT_EQ(unprobed.cannotShare.size(), 1u);
    EXPECT_EQ(unprobed.cannotShare[0].copies, 3u);
    for (const CleanupResult* result : {&afterProbe, &unprobed}) {
      EXPECT_THAT(result->notCleaned, IsEmpty());
      EXPECT_EQ(result->copiesDone, 0u);
      EXPECT_EQ(result->bytesShared, 0);
    }
    // At most the first request of each run, which the file system refused.
    EXPECT_LE(dedupeRequests, 2);
    EXPECT_EQ(TreeFacts(root), before);
    EXPECT_EQ(engine.Groups().Count(), 2u);
  });
}

INSTANTIATE_TEST_SUITE_P(CannotShare, NoSharingFileSystem,
                         ::testing::Values(FileSystemKind::Tmpfs, FileSystemKind::Ext4,
                                           FileSystemKind::XfsWithoutReflink),
                         FileSystemName);

// The file system's answers, made up: it shares a few blocks per request, or answers otherwise at
// the second request.
struct MadeUpAnswer {
  static inline std::int32_t secondStatus = FILE_DEDUPE_RANGE_SAME;
  static inline std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;  // offset, length
};

constexpr std::uint64_t kSharedPerRequest = std::uint64_t{3} * 4096;

int MadeUpDedupe(int descriptor, unsigned long request, void* argument) {
  if (request == FS_IOC_FIEMAP) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (request != FIDEDUPERANGE) return FakeSystemCalls::Real().ioctl(descriptor, request, argument);
  auto& range = *static_cast<file_dedupe_range*>(argument);
  MadeUpAnswer::asked.emplace_back(range.src_offset, range.src_length);
  file_dedupe_range_info& answer = range.info[0];
  EXPECT_EQ(answer.dest_offset, range.src_offset);
  answer.status =
      MadeUpAnswer::asked.size() == 2 ? MadeUpAnswer::secondStatus : FILE_DEDUPE_RANGE_SAME;
  answer.bytes_deduped = answer.status == FILE_DEDUPE_RANGE_SAME
                             ? std::min<std::uint64_t>(range.src_length, kSharedPerRequest)
                             : 0;
  return 0;
}

TEST(BlockSharing, GoesOnFromWhereEachAnswerEndedAndStopsAtARefusal) {
  struct Case {
    std::int32_t secondStatus;
    platform::ShareOutcome outcome;
    std::error_code error;
  };
  const std::vector<Case> cases = {
      {FILE_DEDUPE_RANGE_SAME, platform::ShareOutcome::Shared, {}},
      {FILE_DEDUPE_RANGE_DIFFERS, platform::ShareOutcome::Changed, {}},
      {-EPERM, platform::ShareOutcome::SystemRefused, {EPERM, std::generic_category()}},
      {-EOPNOTSUPP, platform::ShareOutcome::NotSupported, {EOPNOTSUPP, std::generic_category()}},
  };
  constexpr std::int64_t kSize = 10 * 4096 + 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondStatus);
    TempTree tree;
    tree.File("kept", Noise(kSize, 6));
    tree.File("copy", Noise(kSize, 6));
    platform::NodeStatus kept;
    platform::NodeStatus copy;
    ASSERT_TRUE(platform::StatPath(tree.Path("kept"), kept));
    ASSERT_TRUE(platform::StatPath(tree.Path("copy"), copy));
    FakeSystemCalls fakes;
    fakes.Calls().ioctl = MadeUpDedupe;
    MadeUpAnswer::secondStatus = c.secondStatus;
    MadeUpAnswer::asked.clear();

    const platform::ShareResult result = platform::ShareBlocks(
        {tree.Root(), "copy", copy.identity}, {tree.Root(), "kept", kept.identity});

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.error, c.error);
    // Each request begins where the answer before it ended and asks for the rest, or a piece.
    std::uint64_t next = 0;
    for (const auto& [offset, length] : MadeUpAnswer::asked) {
      EXPECT_EQ(offset, next);
      EXPECT_EQ(length, static_cast<std::uint64_t>(kSize) - offset);
      next = offset + kSharedPerRequest;
    }
    if (c.outcome == platform::ShareOutcome::Shared) {
      EXPECT_EQ(MadeUpAnswer::asked.size(),
                static_cast<std::size_t>(kSize / kSharedPerRequest + 1));
      // Without an extent map, the file system's own count.
      EXPECT_EQ(result.bytesShared, kSize);
    } else {
      EXPECT_EQ(MadeUpAnswer::asked.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace corvane::testing
