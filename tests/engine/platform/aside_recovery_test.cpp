// A clean-up killed at any step leaves nothing away from its name once the next start has run
// its recovery: a child process cleans up a tree and is killed with SIGKILL right before, or
// right after, its k-th rename, link or unlink, for every k; the parent then recovers.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/platform/aside_recovery.h"
#include "engine/platform/file_descriptor.h"
#include "tests/engine/action_names.h"
#include "tests/engine/system_call_fake.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::AsideRecovery;
using platform::RecoverLeftAside;
using platform::RecoveryLine;

constexpr int kGroups = 24;
constexpr int kEveryCallUpTo = 12;
constexpr int kThenEvery = 5;
const std::string kNewFile = "a file saved in the copy's place";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A trash note's path with its %XX written out.
std::string Unescaped(const std::string& path) {
  std::string plain;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      plain += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      plain += path[i];
    }
  }
  return plain;
}

std::string CopyName(int group) { return "photo " + std::to_string(group) + ".jpg"; }
std::string Content(int group) { return "content of group " + std::to_string(group); }

// When the child is killed, counted over renameat2, linkat and unlinkat together.
enum class Kill {
  Before,  // before the k-th call is made
  After,   // once it is done; and when it emptied a name, a program saved a new file there
};

int killAt = 0;
Kill killWhen = Kill::Before;
int callsMade = 0;

void FileInPlace(int folder, const char* name) {
  const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file < 0) return;
  if (::write(file, kNewFile.data(), kNewFile.size()) < 0) ::_exit(3);
  ::close(file);
}

// Counts one call; kills the process when its moment has come. `emptied` is the name the call
// took a file away from, if any.
template <typename Call>
int Counted(const Call& call, int folder = -1, const char* emptied = nullptr) {
  const bool last = ++callsMade == killAt;
  if (last && killWhen == Kill::Before) ::raise(SIGKILL);
  const int result = call();
  if (last) {
    struct stat facts {};
    if (killWhen == Kill::After && emptied != nullptr && result == 0 &&
        ::fstatat(folder, emptied, &facts, AT_SYMLINK_NOFOLLOW) != 0) {
      FileInPlace(folder, emptied);
    }
    ::raise(SIGKILL);
  }
  return result;
}

void KillingCalls(platform::SystemCalls& calls) {
  calls.renameat2 = [](int fromFolder, const char* from, int toFolder, const char* to,
                       unsigned flags) {
    return Counted(
        [&] { return FakeSystemCalls::Real().renameat2(fromFolder, from, toFolder, to, flags); },
        fromFolder, from);
  };
  calls.linkat = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return Counted(
        [&] { return FakeSystemCalls::Real().linkat(fromFolder, from, toFolder, to, flags); });
  };
  calls.unlinkat = [](int folder, const char* name, int flags) {
    return Counted([&] { return FakeSystemCalls::Real().unlinkat(folder, name, flags); });
  };
}

struct KilledRun {
  bool killed = false;
  AsideRecovery recovery;
  std::string line;
};

class AsideRecoveryAfterKill : public ::testing::Test {
 protected:
  // Kept copies in "kept", the copies that go in "copies"; then a child cleans up and is killed.
  KilledRun CleanUpAndKill(CleanupAction action, int at, Kill when) const {
    for (int group = 0; group < kGroups; ++group) {
      tree_.File("kept/" + CopyName(group), Content(group));
      tree_.File("copies/" + CopyName(group), Content(group));
    }
    ScanEngine engine;
    engine.Run({tree_.Path("kept"), tree_.Path("copies")}, {});
    EXPECT_EQ(engine.Groups().Count(), std::size_t{kGroups});
    const pid_t child = ::fork();
    if (child == 0) {
      FakeSystemCalls fakes;
      killAt = at;
      killWhen = when;
      KillingCalls(fakes.Calls());
      CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::Below, tree_.Path("kept")}, action);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    KilledRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    run.recovery = RecoverLeftAside();
    run.line = RecoveryLine(run.recovery);
    return run;
  }

  // Nothing hidden, nothing lost: each copy's name holds its content or a new file, or the copy
  // went as asked; a copy whose name was taken sits beside it under a recovered name.
  void ExpectEverythingInItsPlace(CleanupAction action, Kill when) const {
    const fs::path trashFiles = data_.Path("data/Trash/files");
    const fs::path trashInfo = data_.Path("data/Trash/info");
    std::map<std::string, std::string> trashed;  // the note's path, the file's content
    std::error_code none;
    for (const auto& note : fs::directory_iterator(trashInfo, none)) {
      const std::string name = note.path().filename().string();
      ASSERT_TRUE(name.ends_with(".trashinfo")) << name;
      const fs::path file = trashFiles / name.substr(0, name.size() - 10);
      ASSERT_TRUE(fs::exists(file)) << "a note without its file: " << name;
      const std::string text = ReadText(note.path());
      const std::size_t path = text.find("Path=") + 5;
      trashed[Unescaped(text.substr(path, text.find('\n', path) - path))] = ReadText(file);
    }
    for (const auto& file : fs::directory_iterator(trashFiles, none)) {
      EXPECT_TRUE(fs::exists(trashInfo / (file.path().filename().string() + ".trashinfo")))
          << "a trashed file without its note: " << file.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(tree_.Root())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    for (int group = 0; group < kGroups; ++group) {
      SCOPED_TRACE(CopyName(group));
      EXPECT_EQ(ReadText(tree_.Path("kept/" + CopyName(group))), Content(group));
      const std::string copy = tree_.Path("copies/" + CopyName(group));
      const std::string recovered =
          tree_.Path("copies/" + platform::RecoveredName(CopyName(group), 1));
      if (Exists(recovered)) {
        EXPECT_EQ(when, Kill::After);
        EXPECT_EQ(ReadText(recovered), Content(group));
        EXPECT_EQ(ReadText(copy), kNewFile);
        continue;
      }
      const auto inTrash = trashed.find(copy);
      if (Exists(copy)) {
        const std::string content = ReadText(copy);
        EXPECT_TRUE(content == Content(group) ||
                    (when == Kill::After && content == kNewFile && inTrash != trashed.end()))
            << content;
      } else {
        EXPECT_NE(action, CleanupAction::HardLink) << "a link never empties a name";
        if (action == CleanupAction::MoveToTrash) {
          ASSERT_NE(inTrash, trashed.end()) << "neither in its place nor in the trash";
        }
      }
      if (inTrash != trashed.end()) {
        EXPECT_EQ(inTrash->second, Content(group));
      }
    }
  }

  TempTree tree_;
  TempTree data_;
  TempTree state_;
  const ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.Path("data")};
  const ScopedEnvironment stateHome_{"XDG_STATE_HOME", state_.Root()};
};

TEST_F(AsideRecoveryAfterKill, EveryFileIsBackUnderItsNameOrGoneAsAskedWhereverTheKillFell) {
  std::set<std::string> lines;
  for (const CleanupAction action :
       {CleanupAction::Delete, CleanupAction::MoveToTrash, CleanupAction::HardLink}) {
    for (const Kill when : {Kill::Before, Kill::After}) {
      bool finished = false;
      // Every call of the first copies, then a spread over the rest, to keep the test short.
      for (int at = 1; !finished; at += at < kEveryCallUpTo ? 1 : kThenEvery) {
        SCOPED_TRACE(std::string(ActionName(action)) + ", kill at call " + std::to_string(at) +
                     (when == Kill::Before ? " before" : " after"));
        const KilledRun run = CleanUpAndKill(action, at, when);
        finished = !run.killed;
        ExpectEverythingInItsPlace(action, when);
        EXPECT_EQ(run.line.empty(), run.recovery.NothingDone());
        if (!run.line.empty()) lines.insert(run.line);
        EXPECT_TRUE(RecoverLeftAside().NothingDone()) << "a second start finds nothing to do";
        fs::remove_all(tree_.Path("kept"));
        fs::remove_all(tree_.Path("copies"));
        fs::remove_all(data_.Path("data"));
        if (HasFatalFailure() || at > 4 * kGroups) return;
      }
    }
  }
  EXPECT_THAT(lines, ::testing::IsSupersetOf({
                         "Put back 1 file left aside by a clean-up that stopped.",
                         "A clean-up that stopped left work undone: finished 1 hard link.",
                         "A clean-up that stopped left work undone: removed 1 trash note whose "
                         "file never reached the trash.",
                     }));
  const auto renamed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("(recovered by Corvane).jpg\" as its own was taken") != std::string::npos;
  });
  EXPECT_NE(renamed, lines.end());
}

// Answers each open of a file in the watched folder, killing `child` at its first: stopped as it
// made its trash note, before it wrote a byte of it. Returns once the child has ended.
void KillAtFirstOpen(int watch, pid_t child, int ended) {
  bool killed = false;
  for (;;) {
    pollfd waits[] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) return;
    if ((waits[0].revents & POLLIN) == 0) return;  // its end of the pipe closed with it
    fanotify_event_metadata event{};
    if (::read(watch, &event, sizeof event) != sizeof event) return;
    if (event.pid == child && !killed) killed = ::kill(child, SIGKILL) == 0;
    const fanotify_response answer{event.fd,
                                   killed ? std::uint32_t{FAN_DENY} : std::uint32_t{FAN_ALLOW}};
    EXPECT_EQ(::write(watch, &answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    ::close(event.fd);
  }
}

// A kill can fall between the making of a trash note and the writing of its text, where no
// call of the seam is made: the test stops the child there with a permission event.
TEST_F(AsideRecoveryAfterKill, ATrashNoteCutShortByAKillIsGoneAfterTheNextStart) {
  platform::FileDescriptor watch(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY));
  if (!watch.IsOpen()) {
    GTEST_SKIP() << "stopping a process as it opens a file needs fanotify as root: "
                 << std::strerror(errno);
  }
  const std::string info = data_.Path("data/Trash/info");
  fs::create_directories(info);
  fs::create_directories(data_.Path("data/Trash/files"));
  ASSERT_EQ(::fanotify_mark(watch.Get(), FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                            info.c_str()),
            0);
  for (int group = 0; group < kGroups; ++group) {
    tree_.File("kept/" + CopyName(group), Content(group));
    tree_.File("copies/" + CopyName(group), Content(group));
  }
  ScanEngine engine;
  engine.Run({tree_.Path("kept"), tree_.Path("copies")}, {});
  int ended[2];
  ASSERT_EQ(::pipe(ended), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    CleanUp(engine.Groups(), KeepRule{KeepRule::Kind::Below, tree_.Path("kept")},
            CleanupAction::MoveToTrash);
    ::_exit(0);
  }
  ::close(ended[1]);
  KillAtFirstOpen(watch.Get(), child, ended[0]);
  ::close(ended[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  watch = {};  // the recovery's own opens go unanswered otherwise

  const AsideRecovery recovery = RecoverLeftAside();

  ExpectEverythingInItsPlace(CleanupAction::MoveToTrash, Kill::Before);
  EXPECT_TRUE(fs::is_empty(info));
  EXPECT_EQ(RecoveryLine(recovery),
            "A clean-up that stopped left work undone: removed 1 trash note whose file never "
            "reached the trash.");
}

}  // namespace
}  // namespace corvane::testing
