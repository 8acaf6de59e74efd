// The print store: a rescan reads nothing unchanged, reads again what changed, and what a stored
// print decided is checked byte by byte before any copy goes.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/store/print_store.h"
#include "tests/engine/action_names.h"
#include "tests/engine/file_system_image.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

using Groups = std::vector<std::vector<std::string>>;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

struct Scanned {
  Groups groups;
  std::int64_t bytesRead = 0;
  std::int64_t filesRead = 0;
  std::int64_t reused = 0;
};

// A scan leaves its writes in the store's log; the last connection to close after reading copies
// them into the file, as a later scan's write does.
void CopyLogIntoFile(const std::string& path) {
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(connection, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr),
      SQLITE_OK);
  EXPECT_EQ(sqlite3_close(connection), SQLITE_OK);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// Files a test wrote a moment ago count as settled, and their prints are kept: the clock reads an
// hour later.
int AnHourLater(clockid_t clock, timespec* time) {
  const int result = platform::RealSystemCalls().clock_gettime(clock, time);
  if (clock == CLOCK_REALTIME) time->tv_sec += 3600;
  return result;
}

void WaitForTheNextSecond() {
  const std::time_t second = std::time(nullptr);
  while (std::time(nullptr) == second) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class PrintStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrintStore::Available()) GTEST_SKIP() << "this build keeps no print store";
    clock_.Calls().clock_gettime = AnHourLater;
  }

  std::string StorePath() const { return cache_.Path("Corvane/prints.sqlite"); }

  std::unique_ptr<PrintStore> OpenStore(const std::string& path) {
    return PrintStore::Open(path, [this](const std::string& line) { warnings_.push_back(line); });
  }

  // A scan with a store opened for it at `path`, or with none when `path` is empty.
  Scanned Scan(const std::vector<std::string>& roots, const ScanOptions& options,
               const std::string& path, ScanEngine* engineToKeep = nullptr,
               const ScanHooks& hooks = {}) {
    std::unique_ptr<PrintStore> store = path.empty() ? nullptr : OpenStore(path);
    ScanEngine own;
    ScanEngine& engine = engineToKeep != nullptr ? *engineToKeep : own;
    engine.UsePrintStore(store.get());
    engine.Run(roots, options, hooks);
    engine.UsePrintStore(nullptr);
    return {GroupPaths(engine.Groups()), engine.BytesRead(), engine.FilesRead(),
            engine.PrintsReused()};
  }

  // Copies of one and of several blocks under one name and under others, files of one size
  // that differ in their first block, a hard link and an empty file.
  void MakeTree() const {
    const std::string large = RandomBytes(200'000, 1);
    const std::string small = RandomBytes(3'000, 2);
    tree_.File("a/photo.jpg", large);
    tree_.File("b/photo.jpg", large);
    tree_.File("b/photo (1).jpg", large);
    tree_.File("a/note.txt", small);
    tree_.File("b/note.txt", small);
    tree_.File("c/other.txt", small);
    tree_.File("a/same-size", RandomBytes(200'000, 3));
    tree_.File("c/same-size", RandomBytes(200'000, 4));
    tree_.File("c/lone", RandomBytes(3'000, 5));
    tree_.HardLink("a/note.txt", "c/note.txt");
    tree_.File("c/empty", "");
  }

  TempTree tree_;
  TempTree cache_;
  std::vector<std::string> warnings_;
  FakeSystemCalls clock_;
};

class BothRules : public PrintStoreTest, public ::testing::WithParamInterface<bool> {
 protected:
  ScanOptions Options() const {
    ScanOptions options;
    options.anyName = GetParam();
    return options;
  }
};

INSTANTIATE_TEST_SUITE_P(PrintStore, BothRules, ::testing::Bool(),
                         [](const auto& rule) { return rule.param ? "AnyName" : "Name"; });

TEST_P(BothRules, ARescanReadsNothingAndAnEditedFileIsReadAgainWithTheGroupsOfAScanWithout) {
  MakeTree();
  const std::vector<std::string> roots{tree_.Root()};
  const Scanned without = Scan(roots, Options(), {});
  ASSERT_FALSE(without.groups.empty());
  const Scanned first = Scan(roots, Options(), StorePath());
  EXPECT_EQ(first.groups, without.groups);
  EXPECT_EQ(first.reused, 0);
  EXPECT_EQ(first.bytesRead, without.bytesRead);
  EXPECT_EQ(first.filesRead, without.filesRead);

  const Scanned again = Scan(roots, Options(), StorePath());
  EXPECT_EQ(again.groups, without.groups);
  EXPECT_EQ(again.bytesRead, 0);
  EXPECT_EQ(again.filesRead, 0);
  EXPECT_GT(again.reused, 0);

  // One copy edited: it alone is read, and compared by the store's print of the others.
  std::string edited = RandomBytes(200'000, 1);
  edited[150'000] ^= 1;
  tree_.File("b/photo.jpg", edited);
  const Scanned afterEdit = Scan(roots, Options(), StorePath());
  EXPECT_EQ(afterEdit.groups, Scan(roots, Options(), {}).groups);
  EXPECT_EQ(afterEdit.bytesRead, 200'000);
  EXPECT_EQ(afterEdit.filesRead, 1);
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

// A group's first copy is read again for every file compared with it, yet counts once; a file
// of a size met once is never read, and a rescan reads nothing.
TEST_P(BothRules, EachFileReadCountsOnceHoweverOftenItWasOpened) {
  const std::string large = RandomBytes(200'000, 11);
  const std::string small = RandomBytes(3'000, 12);
  for (const char* folder : {"a", "b", "c", "d"}) {
    tree_.File(std::string(folder) + "/photo.jpg", large);
  }
  for (const char* folder : {"a", "b", "c"}) tree_.File(std::string(folder) + "/note.txt", small);
  // Two contents of one size, in any walk order: the first file met of the second content is
  // read to tell it from the first group, opens a group of its own, and is read again for its
  // other copy.
  for (const char* path : {"a/x", "b/x"}) tree_.File(path, RandomBytes(4'000, 13));
  for (const char* path : {"c/x", "d/x"}) tree_.File(path, RandomBytes(4'000, 14));
  tree_.File("a/lone", RandomBytes(5'555, 15));
  const std::int64_t readOnce = 4 * 200'000 + 3 * 3'000 + 4 * 4'000;

  const Scanned without = Scan({tree_.Root()}, Options(), {});
  ASSERT_EQ(without.groups.size(), 4u);
  EXPECT_GT(without.bytesRead, readOnce);  // first copies read again
  EXPECT_EQ(without.filesRead, 11);
  const Scanned first = Scan({tree_.Root()}, Options(), StorePath());
  EXPECT_EQ(first.filesRead, 11);
  const Scanned again = Scan({tree_.Root()}, Options(), StorePath());
  EXPECT_EQ(again.groups, without.groups);
  EXPECT_EQ(again.filesRead, 0);
}

// The change time moves with any write, even when the modification time is put back.
TEST_F(PrintStoreTest, AFileWrittenInPlaceWithItsModificationTimePutBackIsReadAgain) {
  const std::string content = RandomBytes(100'000, 7);
  tree_.File("a/x", content);
  tree_.File("b/x", content);
  ASSERT_EQ(Scan({tree_.Root()}, {}, StorePath()).groups.size(), 1u);

  struct stat before {};
  ASSERT_EQ(::stat(tree_.Path("b/x").c_str(), &before), 0);
  std::string changed = content;
  changed[99'999] ^= 1;
  {
    std::fstream out(tree_.Path("b/x"), std::ios::in | std::ios::out | std::ios::binary);
    out.write(changed.data(), static_cast<std::streamsize>(changed.size()));
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, tree_.Path("b/x").c_str(), times, 0), 0);

  const Scanned rescan = Scan({tree_.Root()}, {}, StorePath());
  EXPECT_THAT(rescan.groups, ::testing::IsEmpty());
  EXPECT_GT(rescan.bytesRead, 0);
}

TEST_F(PrintStoreTest, AStoppedRunKeepsWhatItReadAndTheNextRunGivesTheFullGroups) {
  for (int i = 0; i < 40; ++i) {
    const std::string content = RandomBytes(70'000, static_cast<unsigned>(i));
    tree_.File("a/f" + std::to_string(i), content);
    tree_.File("b/f" + std::to_string(i), content);
  }
  ScanOptions options;
  options.anyName = true;
  const Scanned full = Scan({tree_.Root()}, options, {});
  ASSERT_EQ(full.groups.size(), 40u);

  ScanEngine engine;
  std::uint32_t now = 0;
  ScanHooks hooks;
  hooks.tickCount = [&] { return now += 1000; };  // every entry is due for a report
  hooks.showProgress = [&](const ScanProgress& progress) {
    if (progress.filesScanned >= 60) engine.StopScanning();
  };
  const Scanned stopped = Scan({tree_.Root()}, options, StorePath(), &engine, hooks);
  ASSERT_LT(stopped.groups.size(), 40u);

  const Scanned rest = Scan({tree_.Root()}, options, StorePath());
  EXPECT_EQ(rest.groups, full.groups);
  EXPECT_GT(rest.reused, 0);
  EXPECT_LT(rest.bytesRead, full.bytesRead);
}

// A store that cannot serve: one warning line, and the groups of a scan without it.
TEST_F(PrintStoreTest, ABadStoreGivesOneWarningAndTheGroupsOfAScanWithoutIt) {
  MakeTree();
  const Groups expected = Scan({tree_.Root()}, {}, {}).groups;
  // A valid store with rows, then cut to half its size.
  {
    TempTree source;
    for (int i = 0; i < 300; ++i) {
      source.File("a/f" + std::to_string(i), RandomBytes(2'000, static_cast<unsigned>(i)));
      source.File("b/f" + std::to_string(i), RandomBytes(2'000, static_cast<unsigned>(i)));
    }
    Scan({source.Root()}, {}, cache_.Path("truncated/prints.sqlite"));
  }
  CopyLogIntoFile(cache_.Path("truncated/prints.sqlite"));
  std::filesystem::resize_file(
      cache_.Path("truncated/prints.sqlite"),
      std::filesystem::file_size(cache_.Path("truncated/prints.sqlite")) / 2);
  cache_.File("garbage/prints.sqlite", std::string(10'000, 'x'));
  cache_.File("a-file", "not a folder");
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"not a store", cache_.Path("garbage/prints.sqlite")},
      {"cut short", cache_.Path("truncated/prints.sqlite")},
      {"no folder to write", cache_.Path("a-file/Corvane/prints.sqlite")},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.what);
    warnings_.clear();
    EXPECT_EQ(Scan({tree_.Root()}, {}, bad.path).groups, expected);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_THAT(warnings_[0], ::testing::HasSubstr(bad.path));
    EXPECT_EQ(warnings_[0].find('\n'), std::string::npos);
  }
}

TEST_F(PrintStoreTest, AnEmptiedStoreServesNothingAndFilesGoneAreForgotten) {
  MakeTree();
  Scan({tree_.Root()}, {}, StorePath());
  const std::unique_ptr<PrintStore> store = OpenStore(StorePath());
  const std::int64_t rows = store->FileCount();
  ASSERT_GT(rows, 0);
  std::filesystem::remove_all(tree_.Path("b"));
  Scan({tree_.Root()}, {}, StorePath());
  EXPECT_LT(store->FileCount(), rows);
  EXPECT_TRUE(store->FilesIn(tree_.Path("b")).empty());
  store->ForgetAll();
  EXPECT_EQ(store->FileCount(), 0);
}

// Each write adds a value for each folder it touches; a folder written many times is written
// again as one value when read, and reads the same before and after.
TEST_F(PrintStoreTest, AFolderWrittenManyTimesReadsTheSameOnceItsWritesAreMerged) {
  const std::string folder = tree_.Path("many");
  const auto identity = [](int file) {
    return FileIdentity{1, static_cast<std::uint64_t>(file), 10, {100, 0}, {200, 0}};
  };
  const auto names = [](const std::vector<StoredFile>& files) {
    std::vector<std::string> all;
    all.reserve(files.size());
    for (const StoredFile& file : files) {
      all.push_back(file.name + (file.prints.head ? "=" + std::to_string(*file.prints.head) : ""));
    }
    return all;
  };
  const std::vector<std::string> expected = {"f0=0", "f1=1", "f10=10", "f11=11", "f3=30", "f4=4",
                                             "f5=5", "f6=6", "f7=7",   "f8=8",   "f9=9"};
  {
    const std::unique_ptr<PrintStore> store = OpenStore(StorePath());
    for (int file = 0; file < 12; ++file) {
      store->Remember(folder, "f" + std::to_string(file), identity(file),
                      {static_cast<Fingerprint>(file), std::nullopt});
      if (file == 5) {
        store->Forget(folder, "f2");
        store->Remember(folder, "f3", identity(33), {30, std::nullopt});
      }
      store->Flush();
    }
    // Read while another scan writes: the reads wait for no lock and give the store up for none;
    // the folder is merged with a later write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(StorePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(names(store->FilesIn(folder)), expected);
    EXPECT_EQ(names(store->FilesIn(folder)), expected);
    EXPECT_TRUE(store->Usable());
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(store->FileCount(), 11);
  }
  sqlite3* connection = nullptr;
  ASSERT_EQ(sqlite3_open_v2(StorePath().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(connection, "SELECT count(*) FROM changes", -1, &count, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(connection);
  EXPECT_EQ(names(OpenStore(StorePath())->FilesIn(folder)), expected);
  EXPECT_TRUE(warnings_.empty());
}

struct OpenedInChild {
  bool hung = false;
  std::int64_t kept = -1;  // files the store kept after one was remembered and it was reopened
  std::vector<std::string> warnings;
};

// Opens the store at `path` twice in a child, remembering one file between, so that a store that
// waits forever fails the test rather than holding the suite.
OpenedInChild OpenStoreInChild(const std::string& path) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::alarm(20);
    std::string report;
    const auto warn = [&report](const std::string& line) { report += line + "\n"; };
    std::int64_t kept = -1;
    if (auto store = PrintStore::Open(path, warn)) {
      store->Remember("/x", "y", {1, 2, 3, {4, 0}, {5, 0}}, {6, std::nullopt});
      store.reset();
      if (auto again = PrintStore::Open(path, warn)) kept = again->FileCount();
    }
    report = std::to_string(kept) + "\n" + report;
    const ssize_t written = ::write(ends[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t count = 0; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  OpenedInChild opened;
  opened.hung = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
  std::istringstream lines(report);
  std::string line;
  if (std::getline(lines, line)) opened.kept = std::stoll(line);
  while (std::getline(lines, line)) opened.warnings.push_back(line);
  return opened;
}

// The store is used only where it and its folder are the user's alone and its files are regular
// files; anything else is named in one line and the scan goes on without it, never waiting on a
// FIFO. Links above the store are followed.
TEST_F(PrintStoreTest, AStoreThatIsNotTheUsersAloneOrNotARegularFileIsRefusedInOneLine) {
  const passwd* nobody = ::getpwnam("nobody");
  struct Case {
    const char* what;
    // Prepares the store's folder `folder`, below `base`, and gives the path to open.
    std::function<std::string(const std::string& base, const std::string& folder)> make;
    const char* why;  // nothing when the store is used
  };
  const auto inFolder = [](const std::string&, const std::string& folder) {
    return folder + "/prints.sqlite";
  };
  const Case cases[] = {
      {"its folder owned by another user",
       [&](const std::string& base, const std::string& folder) {
         return nobody != nullptr && ::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) == 0
                    ? inFolder(base, folder)
                    : std::string();
       },
       "its folder belongs to another user"},
      {"its folder writable by all",
       [&](const std::string& base, const std::string& folder) {
         ::chmod(folder.c_str(), 0777);
         return inFolder(base, folder);
       },
       "its folder may be written by other users"},
      {"its file writable by all",
       [&](const std::string& base, const std::string& folder) {
         std::ofstream(folder + "/prints.sqlite").close();
         ::chmod((folder + "/prints.sqlite").c_str(), 0666);
         return inFolder(base, folder);
       },
       "prints.sqlite may be written by other users"},
      {"a FIFO for its file",
       [&](const std::string& base, const std::string& folder) {
         ::mkfifo((folder + "/prints.sqlite").c_str(), 0600);
         return inFolder(base, folder);
       },
       "prints.sqlite is not a regular file"},
      {"a FIFO for its log",
       [&](const std::string& base, const std::string& folder) {
         ::mkfifo((folder + "/prints.sqlite-wal").c_str(), 0600);
         return inFolder(base, folder);
       },
       "prints.sqlite-wal is not a regular file"},
      {"a link for its file",
       [&](const std::string& base, const std::string& folder) {
         std::ofstream(base + "/elsewhere") << "kept";
         EXPECT_EQ(::symlink((base + "/elsewhere").c_str(), (folder + "/prints.sqlite").c_str()),
                   0);
         return inFolder(base, folder);
       },
       "prints.sqlite is a symbolic link"},
      {"a link in a folder above",
       [&](const std::string& base, const std::string& /*folder*/) {
         EXPECT_EQ(::symlink(base.c_str(), (base + "-link").c_str()), 0);
         return base + "-link/Corvane/prints.sqlite";
       },
       nullptr},
  };
  int number = 0;
  for (const Case& tried : cases) {
    SCOPED_TRACE(tried.what);
    const std::string base = cache_.Folder(std::to_string(++number));
    const std::string folder = cache_.Folder(std::to_string(number) + "/Corvane");
    ::chmod(folder.c_str(), 0700);
    const std::string path = tried.make(base, folder);
    if (path.empty()) {
      std::cout << "not tried here, as it needs root and a user nobody: " << tried.what << "\n";
      continue;
    }
    const OpenedInChild opened = OpenStoreInChild(path);
    if (opened.hung) {
      ADD_FAILURE() << "the store's opening waited forever";
      continue;
    }
    if (tried.why == nullptr) {
      EXPECT_EQ(opened.kept, 1);
      EXPECT_THAT(opened.warnings, ::testing::IsEmpty());
    } else {
      EXPECT_EQ(opened.kept, -1);
      const std::string line = "The remembered prints in " + path + " could not be used (" +
                               tried.why + "); the scan goes on without them.";
      EXPECT_THAT(opened.warnings, ::testing::ElementsAre(line));
    }
    ::unlink((base + "-link").c_str());
  }
  std::ifstream kept(cache_.Path("6/elsewhere"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// On a file system whose times count whole seconds, a file written again in place within the
// second its print was read keeps its size and times: that print was not kept, and the file is
// read again.
TEST_F(PrintStoreTest, AFileRewrittenWithinTheSecondItWasReadIsReadAgain) {
  clock_.Calls().clock_gettime = FakeSystemCalls::Real().clock_gettime;
  const FileSystemKind kind = FileSystemKind::Ext4WithSecondTimes;
  const int status = OnNewFileSystem(kind, [&](const std::string& mountPoint) {
    const std::string content = RandomBytes(100'000, 21);
    std::string changed = content;
    changed[50'000] ^= 1;
    const std::string a = mountPoint + "/a/x";
    const std::string b = mountPoint + "/b/x";
    std::filesystem::create_directories(mountPoint + "/a");
    std::filesystem::create_directories(mountPoint + "/b");
    // Tried again in the rare run where the second ends between the writes.
    for (int attempt = 0; attempt < 5; ++attempt) {
      WaitForTheNextSecond();
      std::ofstream(a, std::ios::binary | std::ios::trunc) << content;
      std::ofstream(b, std::ios::binary | std::ios::trunc) << content;
      struct stat before {};
      ASSERT_EQ(::stat(b.c_str(), &before), 0);
      ASSERT_EQ(Scan({mountPoint}, {}, StorePath()).groups.size(), 1u);
      {
        std::fstream out(b, std::ios::in | std::ios::out | std::ios::binary);
        out.write(changed.data(), static_cast<std::streamsize>(changed.size()));
      }
      struct stat after {};
      ASSERT_EQ(::stat(b.c_str(), &after), 0);
      if (after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
          after.st_ctim.tv_sec != before.st_ctim.tv_sec) {
        continue;
      }
      ASSERT_EQ(after.st_ctim.tv_nsec, 0) << "the file system keeps finer times than seconds";
      const Scanned again = Scan({mountPoint}, {}, StorePath());
      EXPECT_THAT(again.groups, ::testing::IsEmpty());
      EXPECT_EQ(again.reused, 0);
      EXPECT_EQ(again.filesRead, 2);
      return;
    }
    ADD_FAILURE() << "no file could be written again within the second it was written";
  });
  if (status == kCannotMount) GTEST_SKIP() << CannotMountReason(kind);
  EXPECT_EQ(status, 0);
}

// No ordinary program can put a change time back, so the forged one is played through the
// identity the group holds: the copy's bytes differ from the print that grouped it, while its
// identity is the one met. The copy is compared once aside, and stays.
TEST_F(PrintStoreTest, ACopyGroupedByAStoredPrintWhoseBytesChangedIsNotActedOn) {
  const ScopedEnvironment dataHome{"XDG_DATA_HOME", tree_.Path("data")};
  for (const CleanupAction action :
       {CleanupAction::MoveToTrash, CleanupAction::Delete, CleanupAction::HardLink}) {
    SCOPED_TRACE(ActionName(action));
    const std::string content = RandomBytes(100'000, 9);
    tree_.File("a/x", content);
    tree_.File("b/x", content);
    tree_.File("a/y", "same");
    tree_.File("b/y", "same");
    Scan({tree_.Path("a"), tree_.Path("b")}, {}, StorePath());
    ScanEngine engine;
    Scan({tree_.Path("a"), tree_.Path("b")}, {}, StorePath(), &engine);
    ASSERT_EQ(engine.Groups().Count(), 2u);
    DuplicateGroup& group = engine.Groups()[0];
    ASSERT_EQ(group.FullPath(1), tree_.Path("b/x"));
    ASSERT_TRUE(group.JoinedByStoredPrint(1));

    std::string forged = content;
    forged[50'000] ^= 1;
    tree_.File("b/x", forged);
    struct stat now {};
    ASSERT_EQ(::stat(tree_.Path("b/x").c_str(), &now), 0);
    struct timespec times[2] = {
        now.st_atim, {group.Identity(1).modified.seconds, group.Identity(1).modified.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree_.Path("b/x").c_str(), times, 0), 0);
    ASSERT_EQ(::stat(tree_.Path("b/x").c_str(), &now), 0);
    group.RenewChangeTime(1, {now.st_ctim.tv_sec, static_cast<std::int32_t>(now.st_ctim.tv_nsec)});

    const CleanupResult result = CleanUp(engine.Groups(), KeepRule{}, action);
    ASSERT_EQ(result.notCleaned.size(), 1u);
    EXPECT_EQ(result.notCleaned[0].path, tree_.Path("b/x"));
    EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
    EXPECT_EQ(result.copiesDone, 1u);  // the unchanged pair is acted on after its check
    std::ifstream in(tree_.Path("b/x"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), forged);
    EXPECT_EQ(Inode(tree_.Path("b/x")), static_cast<ino_t>(now.st_ino));
    std::filesystem::remove_all(tree_.Path("a"));
    std::filesystem::remove_all(tree_.Path("b"));
  }
}

}  // namespace
}  // namespace corvane::testing
