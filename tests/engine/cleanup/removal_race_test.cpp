// A clean-up against files that change under it: another file swapped into a copy's place at
// each step of an action is never destroyed and is reported, and an edit in place that puts the
// modification time back is still seen. The same holds through FUSE, which refuses the rename's
// flags (bindfs; needs root to mount, skipped elsewhere).

#include <fcntl.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/platform/file_descriptor.h"
#include "engine/platform/trash.h"
#include "tests/engine/private_mounts.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kContent = "the scan's copy.";
const std::string kOther = "someone's file!!";  // the same size: only the content differs

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FolderOf(int descriptor) {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), ignored).string();
}

// The moment a fake meets: which call, in which folder, on which names.
struct Moment {
  const char* call;
  std::string folder;
  std::string name;
  std::string to;
  unsigned flags = 0;
};

// Fires once, at the first moment it is given that matches, before the real call is made.
struct OneShot {
  std::function<bool(const Moment&)> when;
  std::function<void(const Moment&)> act;
};
OneShot oneShot;
// Set by a test: F_SETLEASE is refused, as on a file system without leases or for a file of
// another user.
bool leasesRefused = false;

void Meet(const Moment& moment) {
  if (oneShot.when && oneShot.when(moment)) {
    const auto act = std::move(oneShot.act);
    oneShot = {};
    act(moment);
  }
}

class Swapper {
 public:
  Swapper() {
    fake_.Calls().fstatat = [](int folder, const char* name, struct stat* facts, int flags) {
      Meet({"fstatat", FolderOf(folder), name, {}, 0});
      return FakeSystemCalls::Real().fstatat(folder, name, facts, flags);
    };
    fake_.Calls().renameat2 = [](int from, const char* fromName, int to, const char* toName,
                                 unsigned flags) {
      Meet({"renameat2", FolderOf(from), fromName, toName, flags});
      return FakeSystemCalls::Real().renameat2(from, fromName, to, toName, flags);
    };
    fake_.Calls().unlinkat = [](int folder, const char* name, int flags) {
      Meet({"unlinkat", FolderOf(folder), name, {}, 0});
      return FakeSystemCalls::Real().unlinkat(folder, name, flags);
    };
    fake_.Calls().linkat = [](int from, const char* fromName, int to, const char* toName,
                              int flags) {
      Meet({"linkat", FolderOf(from), fromName, toName, 0});
      return FakeSystemCalls::Real().linkat(from, fromName, to, toName, flags);
    };
    fake_.Calls().openat = [](int folder, const char* name, int flags) {
      Meet({"openat", FolderOf(folder), name, {}, 0});
      return FakeSystemCalls::Real().openat(folder, name, flags);
    };
    fake_.Calls().statx = [](int folder, const char* name, int flags, unsigned mask,
                             struct statx* facts) {
      Meet({"statx", FolderOf(folder), name, {}, 0});
      return FakeSystemCalls::Real().statx(folder, name, flags, mask, facts);
    };
    fake_.Calls().fcntl = [](int descriptor, int command, int argument) {
      Meet({"fcntl", {}, {}, {}, static_cast<unsigned>(command)});
      if (command == F_SETLEASE && leasesRefused) {
        errno = EINVAL;
        return -1;
      }
      return FakeSystemCalls::Real().fcntl(descriptor, command, argument);
    };
  }
  ~Swapper() {
    oneShot = {};
    leasesRefused = false;
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  FakeSystemCalls fake_;
};

// Puts another file in the place of `path`; what stood there goes to `keptAt`.
void SwapIn(const std::string& path, const std::string& keptAt) {
  fs::rename(path, keptAt);
  std::ofstream(path, std::ios::binary) << kOther;
}

bool IsPrivate(const std::string& name) { return name.starts_with(".corvane-"); }

class RemovalRace : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("A/name.txt", kContent);
    tree_.File("B/name.txt", kContent);
    engine_.Run({tree_.Path("A"), tree_.Path("B")}, {});
    ASSERT_EQ(engine_.Groups().Count(), 1u);
  }

  CleanupResult CleanUpWith(CleanupAction action) {
    return CleanUp(engine_.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}}, action);
  }

  // Every file of the tree outside the trash holding `content`.
  std::vector<std::string> FilesHolding(const std::string& content) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(tree_.Path(""))) {
      if (entry.is_regular_file() && ReadText(entry.path().string()) == content) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  TempTree tree_;
  ScanEngine engine_;
  const ScopedEnvironment dataHome_{"XDG_DATA_HOME", tree_.Path("data")};
};

TEST_F(RemovalRace, AFileSwappedInAtAnyStepIsNeverDestroyedAndIsReported) {
  const std::string copy = tree_.Path("B/name.txt");
  const std::string moved = tree_.Path("B/moved.txt");
  const std::string trashFiles = tree_.Path("data/Trash/files");
  struct Case {
    const char* what;
    CleanupAction action;
    std::function<bool(const Moment&)> when;
    std::function<void(const Moment&)> act;
    bool copyDone;  // the scan's copy itself was acted on, before or without the swap
  };
  const auto swapCopy = [&](const Moment&) { SwapIn(copy, moved); };
  const auto swapPrivate = [&](const Moment& at) { SwapIn(at.folder + "/" + at.name, moved); };
  const std::vector<Case> cases = {
      {"delete: before the rename", CleanupAction::Delete,
       [](const Moment& at) {
         return std::string(at.call) == "renameat2" && at.name == "name.txt";
       },
       swapCopy, false},
      {"delete: after the rename", CleanupAction::Delete,
       [](const Moment& at) { return std::string(at.call) == "fstatat" && IsPrivate(at.name); },
       swapPrivate, false},
      {"delete: before the unlink", CleanupAction::Delete,
       [](const Moment& at) { return std::string(at.call) == "unlinkat"; },
       [&](const Moment&) { std::ofstream(copy, std::ios::binary) << kOther; }, true},
      {"trash: before the rename into the trash", CleanupAction::MoveToTrash,
       [](const Moment& at) {
         return std::string(at.call) == "renameat2" && at.name == "name.txt";
       },
       swapCopy, false},
      {"trash: after the rename into the trash", CleanupAction::MoveToTrash,
       [&](const Moment& at) {
         return std::string(at.call) == "fstatat" && at.folder == trashFiles;
       },
       swapPrivate, false},
      {"link: before the link", CleanupAction::HardLink,
       [](const Moment& at) { return std::string(at.call) == "linkat"; }, swapCopy, false},
      {"link: before the exchange", CleanupAction::HardLink,
       [](const Moment& at) {
         return std::string(at.call) == "renameat2" && (at.flags & RENAME_EXCHANGE) != 0;
       },
       swapCopy, false},
      // By then the copy's name holds the link: a file swapped in for it is not touched.
      {"link: after the exchange", CleanupAction::HardLink,
       [](const Moment& at) {
         return std::string(at.call) == "fstatat" && IsPrivate(at.name) && at.to.empty();
       },
       // The first look at the private name checks the new link; the swap comes at the second.
       [&](const Moment& first) {
         oneShot = {[name = first.name](const Moment& at) {
                      return std::string(at.call) == "fstatat" && at.name == name;
                    },
                    [&](const Moment&) { SwapIn(copy, moved); }};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(copy);
    tree_.File("B/name.txt", kContent);
    fs::remove(moved);
    fs::remove_all(tree_.Path("data"));
    ScanEngine engine;
    engine.Run({tree_.Path("A"), tree_.Path("B")}, {});
    ASSERT_EQ(engine.Groups().Count(), 1u);

    CleanupResult result;
    {
      const Swapper swapper;
      oneShot = {c.when, c.act};
      result = CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}}, c.action);
    }

    // The other file is whole, under the copy's name, and the scan's copy is where the swap put
    // it, or acted on.
    EXPECT_EQ(ReadText(copy), kOther);
    EXPECT_EQ(ReadText(tree_.Path("A/name.txt")), kContent);
    if (c.copyDone) {
      EXPECT_TRUE(result.notCleaned.empty());
      EXPECT_EQ(result.copiesDone, 1u);
    } else {
      ASSERT_EQ(result.notCleaned.size(), 1u);
      EXPECT_EQ(result.notCleaned[0].path, copy);
      EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
      EXPECT_EQ(result.notCleaned[0].movedTo, "");
      EXPECT_EQ(ReadText(moved), kContent);
      EXPECT_EQ(result.copiesDone, 0u);
    }
    // Nothing of ours stays behind: no private name, no note of a file that is not in the trash.
    for (const auto& entry : fs::directory_iterator(tree_.Path("B"))) {
      EXPECT_FALSE(IsPrivate(entry.path().filename().string())) << entry.path();
    }
    if (fs::exists(tree_.Path("data/Trash/info"))) {
      EXPECT_TRUE(fs::is_empty(tree_.Path("data/Trash/info")));
    }
  }
}

TEST_F(RemovalRace, AFileWhoseNameIsTakenMeanwhileStaysUnderThePrivateNameAndIsNamed) {
  const std::string copy = tree_.Path("B/name.txt");
  std::string privatePath;
  const Swapper swapper;
  oneShot = {
      [](const Moment& at) { return std::string(at.call) == "fstatat" && IsPrivate(at.name); },
      [&](const Moment& at) {
        privatePath = at.folder + "/" + at.name;
        SwapIn(privatePath, tree_.Path("B/moved.txt"));
        std::ofstream(copy, std::ios::binary) << "a third file";
      }};

  const CleanupResult result = CleanUpWith(CleanupAction::Delete);

  ASSERT_EQ(result.notCleaned.size(), 1u);
  EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
  EXPECT_EQ(result.notCleaned[0].movedTo, privatePath);
  EXPECT_EQ(ReadText(privatePath), kOther);
  EXPECT_EQ(ReadText(copy), "a third file");
  EXPECT_EQ(ReadText(tree_.Path("B/moved.txt")), kContent);
}

// Backup and sync tools write a file in place and put its modification time back.
void EditInPlaceKeepingTheTime(const std::string& path) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // The change time moves by the clock's tick: the edit must not fall in the scan's.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0);
    file << "T";
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(RemovalRace, AnEditInPlaceWithTheModificationTimePutBackIsRefused) {
  struct Case {
    CleanupAction action;
    const char* edited;
    LeftBecause because;
  };
  const Case cases[] = {
      {CleanupAction::Delete, "B/name.txt", LeftBecause::ChangedSinceScan},
      {CleanupAction::MoveToTrash, "B/name.txt", LeftBecause::ChangedSinceScan},
      {CleanupAction::HardLink, "B/name.txt", LeftBecause::ChangedSinceScan},
      {CleanupAction::Delete, "A/name.txt", LeftBecause::KeptCopyChanged},
      {CleanupAction::MoveToTrash, "A/name.txt", LeftBecause::KeptCopyChanged},
      {CleanupAction::HardLink, "A/name.txt", LeftBecause::KeptCopyChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edited) + " " + std::to_string(static_cast<int>(c.action)));
    TempTree tree;
    const ScopedEnvironment dataHome{"XDG_DATA_HOME", tree.Path("data")};
    tree.File("A/name.txt", kContent);
    tree.File("B/name.txt", kContent);
    ScanEngine engine;
    engine.Run({tree.Path("A"), tree.Path("B")}, {});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    EditInPlaceKeepingTheTime(tree.Path(c.edited));

    const CleanupResult result =
        CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}}, c.action);

    ASSERT_EQ(result.notCleaned.size(), 1u);
    EXPECT_EQ(result.notCleaned[0].because, c.because);
    EXPECT_EQ(ReadText(tree.Path("A/name.txt")).substr(1), kContent.substr(1));
    EXPECT_EQ(ReadText(tree.Path("B/name.txt")).substr(1), kContent.substr(1));
    EXPECT_NE(Inode(tree.Path("A/name.txt")), Inode(tree.Path("B/name.txt")));
  }
}

// A writer who opens the copy in the instant between its last check and the exchange that
// replaces it by a hard link (a backup tool that puts the size and times back after), or who
// holds it open for writing all along, is seen: the copy is left as changed.
TEST_F(RemovalRace, AWriterBetweenTheCheckAndTheLinkIsSeen) {
  struct Case {
    const char* what;
    std::function<bool(const Moment&)> when;  // none: open for writing from the start
  };
  const Case cases[] = {
      {"before the exchange",
       [](const Moment& at) {
         return std::string(at.call) == "renameat2" && (at.flags & RENAME_EXCHANGE) != 0;
       }},
      {"open all along", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const ScopedEnvironment dataHome{"XDG_DATA_HOME", tree.Path("data")};
    tree.File("A/name.txt", kContent);
    tree.File("B/name.txt", kContent);
    const std::string copy = tree.Path("B/name.txt");
    ScanEngine engine;
    engine.Run({tree.Path("A"), tree.Path("B")}, {});
    ASSERT_EQ(engine.Groups().Count(), 1u);
    struct stat before {};
    ASSERT_EQ(::stat(copy.c_str(), &before), 0);
    // Writes one byte in place and puts the times back; a writer that must not wait.
    const auto editInPlace = [&](const Moment&) {
      const platform::FileDescriptor file(::open(copy.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (!file.IsOpen()) return;
      ASSERT_EQ(::pwrite(file.Get(), "T", 1, 0), 1);
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::futimens(file.Get(), times), 0);
    };
    const platform::FileDescriptor heldOpen(c.when ? -1
                                                   : ::open(copy.c_str(), O_WRONLY | O_CLOEXEC));

    CleanupResult result;
    {
      const Swapper swapper;
      oneShot = {c.when, editInPlace};
      result = CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}},
                       CleanupAction::HardLink);
    }

    EXPECT_EQ(result.copiesDone, 0u);
    ASSERT_EQ(result.notCleaned.size(), 1u);
    EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
    EXPECT_EQ(ReadText(copy).substr(1), kContent.substr(1));
    EXPECT_NE(Inode(copy), Inode(tree.Path("A/name.txt")));
  }
}

// Backup and sync tools write a file in place and put its times back: the size, the node and the
// modification time stay, only the change time moves, and our rename aside moves it again. Such a
// writer, at each step of each action, with or without a lease to be had, never has its edit
// removed: the copy stays under its name and is reported changed. Where a lease is held the
// writer's open is turned away (it must not wait) and breaks the lease, which is enough.
TEST_F(RemovalRace, AnEditThatPutsTheTimesBackAtAnyStepIsNeverRemoved) {
  const auto is = [](const Moment& at, const char* call) { return std::string(at.call) == call; };
  // The step, by the call made right after it.
  const std::function<bool(const Moment&)> beforeTheLease = [=](const Moment& at) {
    return is(at, "openat") && at.name == "name.txt";
  };
  const std::function<bool(const Moment&)> betweenTheLeaseAndItsCheck = [=](const Moment& at) {
    return is(at, "statx") && at.name.empty() && at.folder.ends_with("/name.txt");
  };
  const std::function<bool(const Moment&)> rightBeforeTheLastStep = [=](const Moment& at) {
    return is(at, "fcntl") && at.flags == F_GETLEASE;
  };
  // The rename aside, into the trash, or the exchange with the link.
  const auto theMove = [=](const Moment& at) {
    return is(at, "renameat2") && (at.name == "name.txt" || (at.flags & RENAME_EXCHANGE) != 0);
  };
  struct Step {
    const char* what;
    std::function<bool(const Moment&)> when;
    bool afterTheMove = false;  // at the first look after the move
    bool withoutLease = true;   // the step is there when no lease is to be had
    bool openAllAlong = false;  // the writer opened the copy before the clean-up began
  };
  const Step steps[] = {
      {"before the lease", beforeTheLease},
      {"between the lease and its check", betweenTheLeaseAndItsCheck, false, false},
      {"between the check and the move", theMove},
      {"between the move and the check after it", theMove, true},
      {"right before the step that cannot be undone", rightBeforeTheLastStep, false, false},
      {"by a writer open all along", theMove, false, true, true},
  };
  for (const bool leases : {true, false}) {
    for (const CleanupAction action :
         {CleanupAction::Delete, CleanupAction::MoveToTrash, CleanupAction::HardLink}) {
      for (const Step& step : steps) {
        if (!leases && !step.withoutLease) continue;
        SCOPED_TRACE(std::string(step.what) + ", action " +
                     std::to_string(static_cast<int>(action)) +
                     (leases ? ", with a lease" : ", without a lease"));
        TempTree tree;
        const ScopedEnvironment dataHome{"XDG_DATA_HOME", tree.Path("data")};
        tree.File("A/name.txt", kContent);
        const std::string copy = tree.File("B/name.txt", kContent);
        ScanEngine engine;
        engine.Run({tree.Path("A"), tree.Path("B")}, {});
        ASSERT_EQ(engine.Groups().Count(), 1u);
        struct stat before {};
        ASSERT_EQ(::stat(copy.c_str(), &before), 0);
        const ino_t scanned = before.st_ino;
        // The edit must not fall in the change time's tick of the scan.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The copy itself, under whatever name it has when the edit comes.
        const platform::FileDescriptor node(::open(copy.c_str(), O_PATH | O_CLOEXEC));
        const platform::FileDescriptor writer(
            step.openAllAlong ? ::open(copy.c_str(), O_WRONLY | O_CLOEXEC) : -1);
        const auto edit = [&](const Moment&) {
          const platform::FileDescriptor opened(
              step.openAllAlong ? -1
                                : ::open(("/proc/self/fd/" + std::to_string(node.Get())).c_str(),
                                         O_WRONLY | O_NONBLOCK | O_CLOEXEC));
          const int file = step.openAllAlong ? writer.Get() : opened.Get();
          if (file < 0) return;  // turned away by the lease
          ASSERT_EQ(::pwrite(file, "T", 1, 0), 1);
          const struct timespec times[2] = {before.st_atim, before.st_mtim};
          ASSERT_EQ(::futimens(file, times), 0);
        };

        CleanupResult result;
        {
          const Swapper swapper;
          leasesRefused = !leases;
          oneShot = {step.when, [&](const Moment& at) {
                       if (!step.afterTheMove) return edit(at);
                       oneShot = {[=](const Moment& next) { return is(next, "fstatat"); }, edit};
                     }};
          result = CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}}, action);
          // A writer open all along is refused the lease, before any step it could write at.
          if (!(step.openAllAlong && leases)) {
            EXPECT_FALSE(oneShot.when) << "the step never came";
          }
        }

        EXPECT_EQ(result.copiesDone, 0u);
        if (result.notCleaned.size() == 1) {
          EXPECT_EQ(result.notCleaned[0].because, LeftBecause::ChangedSinceScan);
          EXPECT_EQ(result.notCleaned[0].movedTo, "");
        } else {
          ADD_FAILURE() << "copies left: " << result.notCleaned.size();
        }
        if (!fs::exists(copy)) {
          ADD_FAILURE() << "the edited copy is gone";
          continue;
        }
        EXPECT_EQ(Inode(copy), scanned);
        EXPECT_EQ(ReadText(copy).substr(1), kContent.substr(1));
        EXPECT_EQ(ReadText(tree.Path("A/name.txt")), kContent);
        for (const auto& entry : fs::directory_iterator(tree.Path("B"))) {
          EXPECT_FALSE(IsPrivate(entry.path().filename().string())) << entry.path();
        }
        if (fs::exists(tree.Path("data/Trash/info"))) {
          EXPECT_TRUE(fs::is_empty(tree.Path("data/Trash/info")));
        }
      }
    }
  }
}

// Each link moves the kept copy's change time; the copies after the first are not refused for it.
TEST_F(RemovalRace, EveryCopyOfAGroupIsLinkedToTheKeptOne) {
  tree_.File("C/name.txt", kContent);
  tree_.File("D/name.txt", kContent);
  ScanEngine engine;
  engine.Run({tree_.Path("A"), tree_.Path("B"), tree_.Path("C"), tree_.Path("D")}, {});
  ASSERT_EQ(engine.Groups().Count(), 1u);

  const CleanupResult result =
      CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}}, CleanupAction::HardLink);

  EXPECT_TRUE(result.notCleaned.empty());
  EXPECT_EQ(result.copiesDone, 3u);
  for (const char* copy : {"B/name.txt", "C/name.txt", "D/name.txt"}) {
    EXPECT_EQ(Inode(tree_.Path(copy)), Inode(tree_.Path("A/name.txt"))) << copy;
  }
}

TEST(TrashLeftovers, ANameLeftInTheTrashWithoutItsNoteGetsTheNextNumber) {
  TempTree tree;
  const std::string home = tree.Path("data/Trash");
  tree.File("data/Trash/files/foo.txt", "left over");
  tree.File("data/Trash/files/foo.2.txt", "left over too");
  tree.Folder("data/Trash/info");
  tree.File("A/foo.txt", "to the trash");
  struct stat facts {};
  ASSERT_EQ(::stat(tree.Path("A/foo.txt").c_str(), &facts), 0);
  const FileIdentity identity{
      facts.st_dev,
      facts.st_ino,
      facts.st_size,
      {facts.st_mtim.tv_sec, static_cast<std::int32_t>(facts.st_mtim.tv_nsec)},
      {facts.st_ctim.tv_sec, static_cast<std::int32_t>(facts.st_ctim.tv_nsec)}};
  platform::Trash trash(home);

  const KeptCopy kept;
  const platform::TrashResult result =
      trash.MoveToTrash({tree.Path("A"), "foo.txt", identity}, kept.Scanned());

  ASSERT_EQ(result.outcome, platform::TrashOutcome::Trashed) << result.error.message();
  EXPECT_EQ(result.trashedAs, home + "/files/foo.3.txt");
  EXPECT_EQ(ReadText(result.trashedAs), "to the trash");
  EXPECT_EQ(ReadText(home + "/files/foo.txt"), "left over");
  // The notes claimed for the names that were taken went again: each would restore a stranger.
  std::vector<std::string> notes;
  for (const auto& entry : fs::directory_iterator(home + "/info")) {
    notes.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(notes, std::vector<std::string>{"foo.3.txt.trashinfo"});
}

// Through bindfs, where renameat2 takes no flags: each action is done, and a file swapped in at
// each step of the plainer forms it takes there is never destroyed. Runs in the child that
// mounted the view; its exit status says whether any expectation failed.
int ActThroughFuse(const TempTree& tree) {
  const std::string view = tree.Folder("view");
  const std::string command = "bindfs '" + tree.Folder("source") + "' '" + view + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return kCannotMount;
  const ScopedEnvironment dataHome("XDG_DATA_HOME", tree.Path("data"));
  int folders = 0;
  // Two copies in folders of their own, made and scanned through the view.
  const auto scanTwoCopies = [&](ScanEngine& engine) {
    std::string top = view + "/" + std::to_string(++folders);
    for (const char* folder : {"/A", "/B"}) {
      fs::create_directories(top + folder);
      std::ofstream(top + folder + "/name.txt", std::ios::binary) << kContent;
    }
    engine.Run({top + "/A", top + "/B"}, {});
    EXPECT_EQ(engine.Groups().Count(), 1u);
    return top;
  };
  const auto privateNames = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (IsPrivate(entry.path().filename().string())) names.push_back(entry.path().string());
    }
    return names;
  };

  for (const CleanupAction action :
       {CleanupAction::Delete, CleanupAction::MoveToTrash, CleanupAction::HardLink}) {
    SCOPED_TRACE(static_cast<int>(action));
    ScanEngine engine;
    const std::string top = scanTwoCopies(engine);
    const CleanupResult result = CleanUp(engine.Groups(), {}, action);
    EXPECT_EQ(result.copiesDone, 1u);
    for (const CopyLeft& left : result.notCleaned) ADD_FAILURE() << left.error.message();
    EXPECT_EQ(fs::exists(top + "/B/name.txt"), action == CleanupAction::HardLink);
    if (action == CleanupAction::HardLink) {
      EXPECT_EQ(Inode(top + "/B/name.txt"), Inode(top + "/A/name.txt"));
    }
    EXPECT_EQ(ReadText(top + "/A/name.txt"), kContent);
    EXPECT_TRUE(privateNames(top + "/B").empty());
  }
  EXPECT_EQ(ReadText(view + "/.Trash-" + std::to_string(::getuid()) + "/files/name.txt"), kContent);

  struct Case {
    const char* what;
    CleanupAction action;
    std::function<bool(const Moment&)> when;
    bool nameTaken;  // a file took the copy's name while it was free: the copy stays aside
    bool afterTheCall = false;  // the swap comes once the call was made: of the name it made
  };
  const auto plainRenameOfTheCopy = [](const Moment& at) {
    return std::string(at.call) == "renameat2" && at.flags == 0 && at.name == "name.txt";
  };
  const std::vector<Case> cases = {
      {"delete: before the rename aside", CleanupAction::Delete, plainRenameOfTheCopy, false},
      // The first look at the private name finds it free; the swap comes at the second.
      {"delete: after the rename aside", CleanupAction::Delete,
       [](const Moment& at) {
         return std::string(at.call) == "renameat2" && at.flags == 0 && IsPrivate(at.to);
       },
       false, true},
      {"trash: before the rename into the trash", CleanupAction::MoveToTrash, plainRenameOfTheCopy,
       false},
      {"link: before the rename aside", CleanupAction::HardLink, plainRenameOfTheCopy, false},
      {"link: while the copy's name is free", CleanupAction::HardLink,
       [](const Moment& at) { return std::string(at.call) == "linkat" && at.to == "name.txt"; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanEngine engine;
    const std::string top = scanTwoCopies(engine);
    const std::string copy = top + "/B/name.txt";
    const std::string moved = top + "/B/moved.txt";
    CleanupResult result;
    {
      const Swapper swapper;
      const auto swap = [&](const Moment& at) {
        if (c.nameTaken) {
          std::ofstream(copy, std::ios::binary) << kOther;
        } else {
          SwapIn(at.folder + "/" + at.name, moved);
        }
      };
      oneShot = {c.when, [&](const Moment& first) {
                   if (!c.afterTheCall) return swap(first);
                   oneShot = {[to = first.to](const Moment& at) { return at.name == to; },
                              [&](const Moment& at) { swap(at); }};
                 }};
      result = CleanUp(engine.Groups(), {}, c.action);
      EXPECT_FALSE(oneShot.when) << "the moment never came";
    }

    EXPECT_EQ(ReadText(copy), kOther);
    EXPECT_EQ(ReadText(top + "/A/name.txt"), kContent);
    EXPECT_EQ(result.copiesDone, 0u);
    if (result.notCleaned.size() != 1) {
      ADD_FAILURE() << "copies left: " << result.notCleaned.size();
      continue;
    }
    const CopyLeft& left = result.notCleaned[0];
    EXPECT_EQ(left.path, copy);
    if (c.nameTaken) {
      EXPECT_EQ(left.error, std::errc::file_exists);
      EXPECT_EQ(privateNames(top + "/B"), std::vector<std::string>{left.movedTo});
      EXPECT_EQ(ReadText(left.movedTo), kContent);
    } else {
      EXPECT_EQ(left.because, LeftBecause::ChangedSinceScan);
      EXPECT_EQ(left.movedTo, "");
      EXPECT_EQ(ReadText(moved), kContent);
      EXPECT_TRUE(privateNames(top + "/B").empty());
    }
  }
  // Every note in the trash has its file.
  const std::string trash = view + "/.Trash-" + std::to_string(::getuid());
  for (const auto& note : fs::directory_iterator(trash + "/info")) {
    const std::string name = note.path().filename().string();
    EXPECT_TRUE(fs::exists(trash + "/files/" + name.substr(0, name.size() - 10))) << name;
  }
  ::umount2(view.c_str(), MNT_DETACH);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

// Through bindfs the kernel keeps a file's facts for a while: just after our link to the kept
// copy it may still tell the change time from before the link. Another program that asks afresh
// between two copies (a file manager, a backup tool) brings the new one in, and the next copy's
// check of the kept one then meets it. Every copy is linked all the same.
int LinkEveryCopyThroughFuse(const TempTree& tree) {
  const std::string view = tree.Folder("view");
  const std::string command = "bindfs '" + tree.Folder("source") + "' '" + view + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return kCannotMount;
  constexpr std::size_t kCopies = 8;
  std::vector<std::string> copies;
  std::vector<std::string> roots;
  for (std::size_t i = 0; i < kCopies; ++i) {
    roots.push_back(view + "/" + std::to_string(i));
    fs::create_directories(roots.back());
    copies.push_back(roots.back() + "/name.txt");
    std::ofstream(copies.back(), std::ios::binary) << kContent;
  }
  ScanEngine engine;
  engine.Run(roots, {});
  EXPECT_EQ(engine.Groups().Count(), 1u);
  CleanupHooks hooks;
  hooks.progress = [&](const CleanupProgress&) {
    for (const std::string& copy : copies) {
      struct statx facts {};
      ::statx(AT_FDCWD, copy.c_str(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &facts);
    }
  };

  const CleanupResult result = CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::FirstFound, {}},
                                       CleanupAction::HardLink, hooks);

  EXPECT_EQ(result.copiesDone, kCopies - 1);
  for (const CopyLeft& left : result.notCleaned) {
    ADD_FAILURE() << left.path << " left, because " << static_cast<int>(left.because);
  }
  for (const std::string& copy : copies) {
    EXPECT_EQ(Inode(copy), Inode(copies[0])) << copy;
    EXPECT_EQ(ReadText(copy), kContent);
  }
  ::umount2(view.c_str(), MNT_DETACH);
  return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(RemovalThroughFuse, EveryCopyIsLinkedThoughTheKernelKeptTheKeptCopysFacts) {
  TempTree tree;
  const int status = WithPrivateMounts([&] { return LinkEveryCopyThroughFuse(tree); });
  if (status == kCannotMount) {
    GTEST_SKIP() << "cannot mount bindfs here (needs root and the bindfs package)";
  }
  EXPECT_EQ(status, 0) << "see the failures the child printed above";
}

TEST(RemovalThroughFuse, EveryActionIsDoneAndASwappedInFileIsNeverDestroyed) {
  TempTree tree;
  const int status = WithPrivateMounts([&] { return ActThroughFuse(tree); });
  if (status == kCannotMount) {
    GTEST_SKIP() << "cannot mount bindfs here (needs root and the bindfs package)";
  }
  EXPECT_EQ(status, 0) << "see the failures the child printed above";
}

}  // namespace
}  // namespace corvane::testing
