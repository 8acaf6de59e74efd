// The set-aside journal read back and settled: records keep names of any bytes, each leftover is
// settled by what its names hold now, and the journal of a running process is left to it.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/aside_recovery.h"
#include "engine/platform/linux/aside_journal.h"
#include "engine/platform/linux/aside_record.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::AsideKind;
using platform::AsideRecord;
using platform::AsideRecovery;
using platform::RecoverLeftAside;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses lstat, so a symbolic link is described itself rather than its target. Nanoseconds are
// narrowed to 32 bits and the last field is left empty; on failure only the expectation reports
// it, and the fields stay zero.
FileIdentity IdentityAt(const std::string& path) {
  struct stat facts {};
  EXPECT_EQ(::lstat(path.c_str(), &facts), 0) << path;
  return {facts.st_dev,
          facts.st_ino,
          facts.st_size,
          {facts.st_mtim.tv_sec, static_cast<std::int32_t>(facts.st_mtim.tv_nsec)},
          {}};
}

// Unlike IdentityAt this follows links, as the nodes of folders are wanted.
void NodeAt(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  struct stat facts {};
  EXPECT_EQ(::stat(path.c_str(), &facts), 0) << path;
  device = facts.st_dev;
  inode = facts.st_ino;
}

// The record as its writer would have made it: its folders known by their nodes as they are now.
AsideRecord WithFolderNodes(AsideRecord record) {
  // The nodes are read when the journal is written, so a folder moved or replaced afterwards no
  // longer matches the record.
  NodeAt(record.folder, record.folderDevice, record.folderInode);
  if (record.kind == AsideKind::TrashNote) {
    // For a trash note, `name` is the full path of the file being trashed, so its parent folder
    // gives the from nodes.
    NodeAt(fs::path(record.name).parent_path().string(), record.fromDevice, record.fromInode);
  }
  return record;
}

// tree_ holds the files a clean-up works on; state_ holds the journal folder, kept apart from
// them.
class AsideJournal : public ::testing::Test {
 protected:
  // A journal left by a process that ended, holding `records`, none of them done.
  std::string LeaveJournal(const std::vector<AsideRecord>& records) const {
    fs::create_directories(platform::JournalFolder());
    // Every call writes to this same name, and ofstream truncates it, so each call replaces the
    // previous journal entirely.
    std::string path = platform::JournalFolder() + "/1-ended.journal";
    std::ofstream journal(path, std::ios::binary);
    // No done line is written, so every record here counts as unfinished.
    std::uint64_t id = 1;
    for (const AsideRecord& record : records) {
      journal << platform::RecordLine(id++, WithFolderNodes(record));
    }
    return path;
  }

  // True while any entry remains in the journal folder; a settled journal is expected to be
  // removed.
  bool JournalsLeft() const { return !fs::is_empty(platform::JournalFolder()); }

  TempTree tree_;
  TempTree state_;
  // Declared after state_ so that state_ already exists when its root is read here.
  const ScopedEnvironment stateHome_{"XDG_STATE_HOME", state_.Root()};
};

TEST_F(AsideJournal, RecordsKeepNamesOfAnyBytesAndOnlyUnfinishedOnesAreRead) {
  // The explicit length keeps the embedded zero byte; without it the name would end after its
  // first two bytes.
  const std::vector<std::string> names = {"plain.txt", "two words", "line\nbreak", "100%",
                                          std::string("\x01\xff\x00z", 4)};
  std::string text;
  std::uint64_t id = 1;
  for (const std::string& name : names) {
    AsideRecord record{
        AsideKind::Link, "/folder with space", ".corvane-x", name, {1, 2, 3, {4, 5}, {}}, 6, 7,
        "note\ntext"};
    record.folderDevice = 8;
    record.folderInode = 9;
    record.fromDevice = 10;
    record.fromInode = 11;
    record.noteAside = ".corvane-y z";
    text += platform::RecordLine(id, record);
    // Only record 2 is marked done, so it alone of the five complete records must be missing from
    // what is read.
    if (id == 2) text += platform::DoneLine(id);
    ++id;
  }
  // The last line cut short, as by the end of its writer in the middle of a write.
  text += platform::RecordLine(id, {}).substr(0, 10);

  const std::vector<platform::NumberedRecord> unfinished = platform::UnfinishedRecords(text);

  // Five names, one done and the cut line dropped: four records.
  ASSERT_EQ(unfinished.size(), names.size() - 1);
  for (const platform::NumberedRecord& numbered : unfinished) {
    const AsideRecord& record = numbered.record;
    // Ids were given from 1 in the order of `names`, which pairs each record read with the name
    // written for it.
    EXPECT_EQ(record.name, names[numbered.id - 1]);
    EXPECT_EQ(record.kind, AsideKind::Link);
    EXPECT_EQ(record.folder, "/folder with space");
    EXPECT_EQ(record.privateName, ".corvane-x");
    EXPECT_EQ(record.copy, (FileIdentity{1, 2, 3, {4, 5}, {}}));
    EXPECT_EQ(record.keptDevice, 6u);
    EXPECT_EQ(record.keptInode, 7u);
    EXPECT_EQ(record.note, "note\ntext");
    EXPECT_EQ(record.folderDevice, 8u);
    EXPECT_EQ(record.folderInode, 9u);
    EXPECT_EQ(record.fromDevice, 10u);
    EXPECT_EQ(record.fromInode, 11u);
    EXPECT_EQ(record.noteAside, ".corvane-y z");
  }
}

TEST_F(AsideJournal, EachLeftoverIsSettledByWhatItsNamesHoldNow) {
  const std::string kept = "the kept content";
  const std::string other = "a file of another";
  // Each case builds its folder and returns the record a killed clean-up left for it.
  struct Case {
    const char* what;
    std::function<AsideRecord(const std::string& folder)> left;
    // An empty content means the name must not exist after recovery.
    std::map<std::string, std::string> after;  // name in the folder: content; "" for none
    // The fields in order: put back, renamed, the recovered name, finished, notes removed, not
    // reached.
    AsideRecovery expected;
  };
  // The identity is taken just after writing, so a record built from it matches this very file.
  const auto file = [](const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    return IdentityAt(path);
  };
  const auto link = [](const std::string& from, const std::string& to) {
    fs::create_hard_link(from, to);
  };
  // Swaps the two names in one step, as the clean-up does when it replaces a copy by a link.
  const auto exchange = [](const std::string& one, const std::string& two) {
    ASSERT_EQ(::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, two.c_str(), RENAME_EXCHANGE), 0);
  };
  // The trash used by the trash note cases, holding files and info; it is rebuilt before each
  // case.
  const std::string data = tree_.Folder("data");
  const std::vector<Case> cases = {
      {"a copy set aside, its name free: back under it",
       [&](const std::string& f) {
         const FileIdentity copy = file(f + "/.corvane-a", kept);
         // The private name holds the recorded copy and x.txt is free, so the copy goes back under
         // x.txt: putBack 1.
         return AsideRecord{AsideKind::Copy, f, ".corvane-a", "x.txt", copy, 0, 0, {}};
       },
       {{"x.txt", kept}, {".corvane-a", ""}},
       {1, 0, {}, 0, 0, 0}},
      {"a copy set aside, its name taken: beside it under a recovered name",
       [&](const std::string& f) {
         const FileIdentity copy = file(f + "/.corvane-a", kept);
         // x.txt is now another file's, which must not be replaced, so the copy gets the recovered
         // name beside it: renamed 1.
         file(f + "/x.txt", other);
         return AsideRecord{AsideKind::Copy, f, ".corvane-a", "x.txt", copy, 0, 0, {}};
       },
       {{"x.txt", other}, {"x (recovered by Corvane).txt", kept}, {".corvane-a", ""}},
       {0, 1, {}, 0, 0, 0}},
      {"a link not yet exchanged: the extra link goes, the copy stays",
       [&](const std::string& f) {
         const FileIdentity keptCopy = file(f + "/kept.txt", kept);
         const FileIdentity copy = file(f + "/x.txt", kept);
         // The private name is an extra hard link to kept.txt while x.txt is still the recorded
         // copy; removing the link undoes the step, and nothing is counted.
         link(f + "/kept.txt", f + "/.corvane-l");
         return AsideRecord{AsideKind::Link, f, ".corvane-l", "x.txt", copy, keptCopy.device,
                            keptCopy.inode,  {}};
       },
       {{"x.txt", kept}, {"kept.txt", kept}, {".corvane-l", ""}},
       {}},
      {"a link exchanged: the checked old copy goes, as the clean-up set out to do",
       [&](const std::string& f) {
         const FileIdentity keptCopy = file(f + "/kept.txt", kept);
         const FileIdentity copy = file(f + "/x.txt", kept);
         link(f + "/kept.txt", f + "/.corvane-l");
         // After the exchange x.txt is the link to kept.txt and the private name holds the old
         // copy, whose identity matches the record, so removing it completes the step: finished 1.
         exchange(f + "/.corvane-l", f + "/x.txt");
         return AsideRecord{AsideKind::Link, f, ".corvane-l", "x.txt", copy, keptCopy.device,
                            keptCopy.inode,  {}};
       },
       {{"x.txt", kept}, {"kept.txt", kept}, {".corvane-l", ""}},
       {0, 0, {}, 1, 0, 0}},
      {"a link exchanged with another file saved in the copy's place: that file gets its name "
       "back",
       [&](const std::string& f) {
         const FileIdentity keptCopy = file(f + "/kept.txt", kept);
         const FileIdentity copy = file(f + "/x.txt", kept);
         fs::remove(f + "/x.txt");
         file(f + "/.corvane-l", other);
         // The private name now holds a file that does not match the recorded copy, while x.txt is
         // a link to kept.txt; that file gets x.txt back in place of the link.
         link(f + "/kept.txt", f + "/x.txt");
         return AsideRecord{AsideKind::Link, f, ".corvane-l", "x.txt", copy, keptCopy.device,
                            keptCopy.inode,  {}};
       },
       {{"x.txt", other}, {"kept.txt", kept}, {".corvane-l", ""}},
       {1, 0, {}, 0, 0, 0}},
      {"a trash note whose file never arrived: the note goes",
       [&](const std::string& f) {
         const FileIdentity copy = file(f + "/x.txt", kept);
         fs::create_directories(data + "/files");
         fs::create_directories(data + "/info");
         file(data + "/info/x.txt.trashinfo", "our note");
         // For a trash note, `folder` is the trash and `privateName` is the name inside it. Here
         // the note exists but files/x.txt does not, so the note is removed: notesRemoved 1.
         return AsideRecord{
             AsideKind::TrashNote, data, "x.txt", f + "/x.txt", copy, 0, 0, "our note"};
       },
       {{"x.txt", kept}},
       {0, 0, {}, 0, 1, 0}},
      {"a note of that name that is another file's: left alone",
       [&](const std::string& f) {
         const FileIdentity copy = file(f + "/x.txt", kept);
         file(data + "/files/x.txt", other);
         // A file does sit under that name in the trash, and the note's text differs from the
         // recorded one, so neither belongs to this clean-up and both stay.
         file(data + "/info/x.txt.trashinfo", "their note");
         return AsideRecord{
             AsideKind::TrashNote, data, "x.txt", f + "/x.txt", copy, 0, 0, "our note"};
       },
       {{"x.txt", kept}},
       {}},
      {"a file that reached the trash: it stays there with its note",
       [&](const std::string& f) {
         const FileIdentity copy = file(f + "/x.txt", kept);
         fs::rename(f + "/x.txt", data + "/files/x.txt");
         // The file did reach the trash with the recorded note, so the step is done and both are
         // kept where they are.
         file(data + "/info/x.txt.trashinfo", "our note");
         return AsideRecord{
             AsideKind::TrashNote, data, "x.txt", f + "/x.txt", copy, 0, 0, "our note"};
       },
       {{"x.txt", ""}},
       {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh trash for each case, so files left by one case cannot settle the next.
    fs::remove_all(data);
    fs::create_directories(data + "/files");
    fs::create_directories(data + "/info");
    // A fresh folder for each case, numbered so that no two cases share one.
    const std::string folder = tree_.Folder("case" + std::to_string(number++));
    LeaveJournal({c.left(folder)});

    const AsideRecovery recovery = RecoverLeftAside();

    EXPECT_EQ(recovery.putBack, c.expected.putBack);
    EXPECT_EQ(recovery.renamed, c.expected.renamed);
    EXPECT_EQ(recovery.finished, c.expected.finished);
    EXPECT_EQ(recovery.notesRemoved, c.expected.notesRemoved);
    // Every name in these cases can be reached, so nothing is left for a later start.
    EXPECT_EQ(recovery.notReached, 0u);
    for (const auto& [name, content] : c.after) {
      EXPECT_EQ(Exists(folder + "/" + name), !content.empty()) << name;
      if (!content.empty()) {
        EXPECT_EQ(ReadText(folder + "/" + name), content) << name;
      }
    }
    // Whatever the case, a note stays only when its file is in the trash, and the reverse.
    EXPECT_EQ(fs::exists(data + "/info/x.txt.trashinfo"), fs::exists(data + "/files/x.txt"));
    // A journal whose records were all settled is removed.
    EXPECT_FALSE(JournalsLeft()) << "a settled journal goes";
  }
}

// Where a rename cannot refuse to replace (FUSE), a name is given back by a link and the private
// name removed, and a copy is replaced by a link through a set-aside rather than an exchange.
TEST_F(AsideJournal, StepsTakenByLinksWhereRenamesCannotRefuseAreFinished) {
  const std::string f = tree_.Folder("f");
  std::ofstream(f + "/x.txt") << "content";
  const FileIdentity copy = IdentityAt(f + "/x.txt");
  // Both names are links to one file, as a give-back by linking leaves them before the private
  // name is removed; only the private name goes, and it counts as put back.
  fs::create_hard_link(f + "/x.txt", f + "/.corvane-a");
  LeaveJournal({{AsideKind::Copy, f, ".corvane-a", "x.txt", copy, 0, 0, {}}});

  EXPECT_EQ(RecoverLeftAside().putBack, 1u);
  EXPECT_FALSE(Exists(f + "/.corvane-a"));
  EXPECT_EQ(ReadText(f + "/x.txt"), "content");

  std::ofstream(f + "/kept.txt") << "content";
  const FileIdentity kept = IdentityAt(f + "/kept.txt");
  // The recorded copy is set aside under .corvane-a and x.txt is already a link to kept.txt, as a
  // replacement through a set-aside leaves them; the link's own private name never came to exist.
  fs::rename(f + "/x.txt", f + "/.corvane-a");
  fs::create_hard_link(f + "/kept.txt", f + "/x.txt");
  // The earlier journal was settled and removed, so this one starts afresh under the same name.
  LeaveJournal({{AsideKind::Link, f, ".corvane-l", "x.txt", copy, kept.device, kept.inode, {}},
                {AsideKind::Copy, f, ".corvane-a", "x.txt", copy, 0, 0, {}}});

  const AsideRecovery recovery = RecoverLeftAside();

  // The step is finished by removing the set-aside copy: it is not given a recovered name, since
  // x.txt holds the intended link.
  EXPECT_EQ(recovery.finished, 1u);
  EXPECT_EQ(recovery.renamed, 0u);
  EXPECT_FALSE(Exists(f + "/.corvane-a"));
  EXPECT_EQ(IdentityAt(f + "/x.txt").inode, kept.inode);
  EXPECT_FALSE(JournalsLeft());
}

// A clean-up stopped as its trash note was written under its private name, before it took its own.
TEST_F(AsideJournal, ATrashNoteStoppedUnderItsPrivateNameGoesWhateverItHolds) {
  const std::string f = tree_.Folder("f");
  const std::string trash = tree_.Folder("trash");
  fs::create_directories(trash + "/files");
  fs::create_directories(trash + "/info");
  std::ofstream(f + "/x.txt") << "content";
  // A partial note under its private name; its text differs from the recorded note, yet it is
  // removed anyway.
  std::ofstream(trash + "/info/.corvane-note") << "[Trash In";
  AsideRecord record{AsideKind::TrashNote,     trash, "x.txt", f + "/x.txt",
                     IdentityAt(f + "/x.txt"), 0,     0,       "[Trash Info]\n"};
  // The private name of the note in the info folder, the only place this record says it could be.
  record.noteAside = ".corvane-note";
  LeaveJournal({record});

  EXPECT_EQ(RecoverLeftAside().notesRemoved, 1u);
  EXPECT_TRUE(fs::is_empty(trash + "/info"));
  // The file the note was written for is left where it was.
  EXPECT_EQ(ReadText(f + "/x.txt"), "content");
  EXPECT_FALSE(JournalsLeft());
}

// The order of the names is whatever the folder gives, hence the unordered match where there is
// more than one.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// What a name holds now may not be what the record was written for: another file under the
// private name, a folder moved and another made in its place.
TEST_F(AsideJournal, ARecordIsCarriedOutOnlyOnTheFileAndFoldersItWasWrittenFor) {
  const std::string f = tree_.Folder("f");
  const std::string trash = tree_.Folder("trash");
  // The private name holds another file, while the record's identity is that of copy.txt, so
  // neither may be touched.
  std::ofstream(f + "/.corvane-a") << "another file";
  std::ofstream(f + "/copy.txt") << "the copy set aside";
  LeaveJournal(
      {{AsideKind::Copy, f, ".corvane-a", "x.txt", IdentityAt(f + "/copy.txt"), 0, 0, {}}});

  EXPECT_TRUE(RecoverLeftAside().NothingDone());
  EXPECT_THAT(NamesIn(f), ::testing::UnorderedElementsAre(".corvane-a", "copy.txt"));

  fs::create_directories(trash + "/info");
  fs::create_directories(trash + "/files");
  std::ofstream(trash + "/files/y.txt") << "in the trash";
  // Both records are written while f is still the folder they name, so they carry its nodes.
  const FileIdentity copy = IdentityAt(f + "/copy.txt");
  LeaveJournal({{AsideKind::Copy, f, "copy.txt", "x.txt", copy, 0, 0, {}},
                {AsideKind::TrashNote, trash, "y.txt", f + "/y.txt", copy, 0, 0, "note"}});
  // After this move the folder named f is a new one with other nodes, so the Copy record no longer
  // applies there. The trash note's from folder is gone too, so y.txt stays in the trash.
  fs::rename(f, tree_.Path("f moved"));
  fs::create_directories(f);
  std::ofstream(f + "/copy.txt") << "a file of another";

  EXPECT_TRUE(RecoverLeftAside().NothingDone());
  EXPECT_THAT(NamesIn(f), ::testing::ElementsAre("copy.txt"));
  EXPECT_EQ(ReadText(trash + "/files/y.txt"), "in the trash");
}

// Whether a child process, whose journal is its own, is refused a note in the journal folder.
bool NoteRefusedInChild(const std::string& folder) {
  // The child opens the folder and tries to write a note of its own; its exit code reports whether
  // it was refused.
  const pid_t child = ::fork();
  if (child == 0) {
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const platform::AsideNote note = platform::NoteAside(opened, ".corvane-b", "b.txt", {});
    ::_exit(note ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // True only for a normal exit with 0, that is, a refusal; a crash counts as not refused.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another user who can write a journal, or its folder, or put a link at its name could have the
// program move any file: none of it is obeyed or written to, and it is named once.
TEST_F(AsideJournal, AJournalThatIsNotTheUsersAloneIsLeftAsItIsAndNamed) {
  const passwd* nobody = ::getpwnam("nobody");
  // Handing a file to another user takes root, and the user nobody must exist.
  if (::geteuid() != 0 || nobody == nullptr) {
    GTEST_SKIP() << "giving a journal to another user needs root and the user nobody";
  }
  const std::string folder = platform::JournalFolder();
  const std::string journal = folder + "/1-ended.journal";
  const std::string elsewhere = state_.Path("elsewhere");
  // lchown, so where a link stands, the link itself changes owner.
  const auto own = [&](const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  };
  // The real journal or folder is moved elsewhere and a symbolic link left at its name, so its
  // content is intact but reached only through a link.
  const auto linkFrom = [&](const std::string& path) {
    fs::rename(path, elsewhere);
    fs::create_symlink(elsewhere, path);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a journal of another user", [&] { own(journal); }, journal},
      {"a journal others may write", [&] { fs::permissions(journal, fs::perms(0620)); }, journal},
      {"a link at the journal's name", [&] { linkFrom(journal); }, journal},
      {"a FIFO at the journal's name",
       [&] {
         fs::remove(journal);
         ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
       },
       journal},
      {"a folder of another user", [&] { own(folder); }, folder},
      {"a folder others may write", [&] { fs::permissions(folder, fs::perms(0777)); }, folder},
      {"a link at the folder's name", [&] { linkFrom(folder); }, folder},
  };
  const std::string f = tree_.Folder("f");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder and what was moved out of it are cleared, so each case starts from a journal that
    // can be trusted.
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    std::ofstream(f + "/.corvane-a") << "set aside";
    LeaveJournal(
        {{AsideKind::Copy, f, ".corvane-a", "x.txt", IdentityAt(f + "/.corvane-a"), 0, 0, {}}});
    // Applied after the journal is written, so its records are sound and only its owner, mode,
    // type or path is wrong.
    c.make();

    const AsideRecovery recovery = RecoverLeftAside();

    EXPECT_TRUE(recovery.NothingDone());
    // Exactly one journal or folder is refused, and it is the one this case made wrong.
    EXPECT_EQ(recovery.leftAlone, 1u);
    EXPECT_EQ(recovery.leftAlonePath, c.named);
    EXPECT_EQ(platform::LeftAloneLine(recovery),
              "Left alone \"" + c.named +
                  "\": the journals of a clean-up are obeyed only when they are yours alone.");
    EXPECT_THAT(NamesIn(f), ::testing::ElementsAre(".corvane-a"));
    // symlink_status, so a link at the name counts as present without being followed.
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.named))) << "left as it is";
    if (c.named == folder) {
      // When the folder itself is refused, the child must be refused a journal of its own as well.
      EXPECT_TRUE(NoteRefusedInChild(f)) << "no journal is written there either";
    }
  }
}

TEST(AsideRecoveryText, JournalsLeftAloneAreNamedInOneLine) {
  AsideRecovery recovery;
  // Nothing left alone gives an empty line.
  EXPECT_EQ(platform::LeftAloneLine(recovery), "");
  recovery.leftAlone = 3;
  recovery.leftAlonePath = "/s/Corvane/7-a.journal";
  // With more than one, the count is given and a single path stands as an example.
  EXPECT_EQ(platform::LeftAloneLine(recovery),
            "Left alone 3 journals, such as \"/s/Corvane/7-a.journal\": the journals of a "
            "clean-up are obeyed only when they are yours alone.");
}

TEST_F(AsideJournal, TheJournalOfARunningProcessIsLeftToIt) {
  const std::string folder = tree_.Folder("f");
  std::ofstream(folder + "/x.txt") << "content";
  // ready tells the parent that the step is half done; finish lets the child go on to be killed.
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // A clean-up in the middle of a step: the copy is set aside, and the process lives on.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    platform::AsideNote note =
        platform::NoteAside(opened, ".corvane-a", "x.txt", IdentityAt(folder + "/x.txt"));
    if (!note || ::rename((folder + "/x.txt").c_str(), (folder + "/.corvane-a").c_str()) != 0) {
      ::_exit(1);
    }
    char byte = 0;
    // Waits for the parent's byte, then dies by SIGKILL so the journal stays unfinished, as a
    // killed clean-up would leave it; exit code 2 marks a pipe failure.
    if (::write(ready[1], &byte, 1) != 1 || ::read(finish[0], &byte, 1) < 0) ::_exit(2);
    ::raise(SIGKILL);
  }
  char byte = 0;
  // Recovery runs only once the copy is really set aside.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  // The writer is still alive, so its journal and the set-aside file are left untouched.
  EXPECT_TRUE(RecoverLeftAside().NothingDone());
  EXPECT_TRUE(Exists(folder + "/.corvane-a"));

  ASSERT_EQ(::write(finish[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int end : {ready[0], ready[1], finish[0], finish[1]}) ::close(end);
  // With the child killed and reaped, its journal is a leftover and the copy goes back under
  // x.txt.
  EXPECT_EQ(RecoverLeftAside().putBack, 1u);
  EXPECT_EQ(ReadText(folder + "/x.txt"), "content");
  EXPECT_FALSE(JournalsLeft());
}

TEST(AsideRecoveryText, ARecoveredNameKeepsTheExtensionAndFitsTheLimit) {
  // 250 letters and .txt make 254 bytes. The 23-byte marker would exceed 255, so the stem is cut
  // to 228: 228 + 23 + 4 = 255.
  const std::string longStem(250, 'a');
  // 227 letters, three two-byte characters and .jpg make 237 bytes. The marker needs 5 bytes cut
  // from the stem, which would split a character, so all three go and the result is 254 bytes.
  const std::string accented = std::string(227, 'b') + "\xc3\xa9\xc3\xa9\xc3\xa9.jpg";
  struct Case {
    std::string name;
    int number;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"photo.jpg", 1, "photo (recovered by Corvane).jpg"},
      {"photo.jpg", 3, "photo (recovered by Corvane 3).jpg"},
      {"archive.tar.gz", 1, "archive.tar (recovered by Corvane).gz"},
      {".bashrc", 1, ".bashrc (recovered by Corvane)"},
      {"README", 1, "README (recovered by Corvane)"},
      {longStem + ".txt", 1, std::string(255 - 23 - 4, 'a') + " (recovered by Corvane).txt"},
      // Cut between characters, never inside one.
      {accented, 1, std::string(227, 'b') + " (recovered by Corvane).jpg"},
  };
  for (const Case& c : cases) {
    const std::string recovered = platform::RecoveredName(c.name, c.number);
    EXPECT_EQ(recovered, c.expected);
    EXPECT_LE(recovered.size(), 255u);
  }
}

TEST(AsideRecoveryText, OneLineSaysWhatWasDoneAndNothingIsSaidWhenNothingWas) {
  struct Case {
    AsideRecovery recovery;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{1, 0, {}, 0, 0, 0}, "Put back 1 file left aside by a clean-up that stopped."},
      {{3, 0, {}, 0, 0, 0}, "Put back 3 files left aside by a clean-up that stopped."},
      {{2, 1, "/d/x (recovered by Corvane).txt", 1, 2, 0},
       "A clean-up that stopped left work undone: put back 2 files; gave 1 file the name "
       "\"/d/x (recovered by Corvane).txt\" as its own was taken; finished 1 hard link; removed "
       "2 trash notes whose file never reached the trash."},
      {{0, 2, "/d/y (recovered by Corvane).txt", 0, 0, 1},
       "A clean-up that stopped left work undone: gave 2 files a name marked \"(recovered by "
       "Corvane)\" as their own were taken; 1 file could not be reached and will be tried again "
       "at the next start."},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::RecoveryLine(c.recovery), c.line);
}

}  // namespace
}  // namespace corvane::testing
