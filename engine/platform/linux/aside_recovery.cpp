#include "engine/platform/aside_recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/aside_journal.h"
#include "engine/platform/linux/aside_record.h"
#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"
#include "engine/platform/path.h"

namespace corvane::platform {
namespace {

constexpr int kAttempts = 100;

enum class Settled { Nothing, PutBack, Renamed, Finished, NoteRemoved, NotReached };

bool Gone() { return errno == ENOENT || errno == ENOTDIR; }

bool StatAt(int folder, const std::string& name, struct stat& facts) {
  return sys::StatAt(folder, name.c_str(), facts, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0;
}

bool IsNode(const struct stat& facts, std::uint64_t device, std::uint64_t inode) {
  return facts.st_dev == device && facts.st_ino == inode;
}

// The copy as the clean-up checked it, but for the change time that its own step moved.
bool IsCheckedCopy(const struct stat& facts, const FileIdentity& copy) {
  return IsNode(facts, copy.device, copy.inode) && S_ISREG(facts.st_mode) &&
         facts.st_size == copy.size && facts.st_mtim.tv_sec == copy.modified.seconds &&
         facts.st_mtim.tv_nsec == copy.modified.nanoseconds;
}

// Renames unless `to` is taken. Where the file system refuses the flag (FUSE), a plain rename
// after finding `to` free.
bool RenameWithoutReplacing(int folder, const std::string& from, int toFolder,
                            const std::string& to) {
  if (sys::RenameAt(folder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL) return false;
  struct stat facts {};
  if (StatAt(toFolder, to, facts)) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && sys::RenameAt(folder, from.c_str(), toFolder, to.c_str(), 0) == 0;
}

// The file under `privateName` goes back under `name`, or beside it under a recovered name when
// `name` is taken.
Settled PutBack(int folder, const std::string& folderPath, const std::string& privateName,
                const std::string& name, std::string& renamedPath) {
  if (RenameWithoutReplacing(folder, privateName, folder, name)) return Settled::PutBack;
  if (errno != EEXIST) return errno == ENOENT ? Settled::Nothing : Settled::NotReached;
  // Given its name by a link, as where a rename cannot refuse to replace, and stopped before the
  // private name went: the file is under its name already.
  struct stat aside {};
  struct stat named {};
  if (StatAt(folder, privateName, aside) && StatAt(folder, name, named) &&
      IsNode(named, aside.st_dev, aside.st_ino)) {
    return sys::UnlinkAt(folder, privateName.c_str(), 0) == 0 ? Settled::PutBack
                                                              : Settled::NotReached;
  }
  for (int number = 1; number <= kAttempts; ++number) {
    const std::string recovered = RecoveredName(name, number);
    if (RenameWithoutReplacing(folder, privateName, folder, recovered)) {
      renamedPath = JoinPath(folderPath, recovered);
      return Settled::Renamed;
    }
    if (errno != EEXIST) return errno == ENOENT ? Settled::Nothing : Settled::NotReached;
  }
  return Settled::NotReached;
}

// Removes `privateName` when it is a name of the kept copy that has another name as well.
bool RemoveExtraLink(int folder, const std::string& privateName, const AsideRecord& record) {
  struct stat facts {};
  return StatAt(folder, privateName, facts) && IsNode(facts, record.keptDevice, record.keptInode) &&
         facts.st_nlink >= 2 && sys::UnlinkAt(folder, privateName.c_str(), 0) == 0;
}

// A copy set aside for a link where the exchange is refused (FUSE): the link then takes the
// copy's name, and the copy set aside goes. When its name holds the kept copy of a link written
// down for it, and the private name the copy as checked, that is what the clean-up set out to do.
bool LinkTookName(int folder, const AsideRecord& record, const std::vector<AsideRecord>& links) {
  struct stat aside {};
  struct stat named {};
  if (!StatAt(folder, record.privateName, aside) || !IsCheckedCopy(aside, record.copy) ||
      !StatAt(folder, record.name, named)) {
    return false;
  }
  return std::any_of(links.begin(), links.end(), [&](const AsideRecord& link) {
    return link.folder == record.folder && link.name == record.name &&
           IsNode(named, link.keptDevice, link.keptInode);
  });
}

Settled SettleCopy(int folder, const AsideRecord& record, const std::vector<AsideRecord>& links,
                   std::string& renamedPath) {
  if (LinkTookName(folder, record, links)) {
    return sys::UnlinkAt(folder, record.privateName.c_str(), 0) == 0 ? Settled::Finished
                                                                     : Settled::NotReached;
  }
  // Only the copy that was set aside goes back, whatever else now has the private name.
  struct stat aside {};
  if (!StatAt(folder, record.privateName, aside)) {
    return Gone() ? Settled::Nothing : Settled::NotReached;
  }
  if (!IsNode(aside, record.copy.device, record.copy.inode)) return Settled::Nothing;
  return PutBack(folder, record.folder, record.privateName, record.name, renamedPath);
}

// The link was made under the private name, then perhaps exchanged with the copy.
Settled SettleLink(int folder, const AsideRecord& record, std::string& renamedPath) {
  struct stat aside {};
  if (!StatAt(folder, record.privateName, aside)) {
    return Gone() ? Settled::Nothing : Settled::NotReached;
  }
  // Not exchanged, or exchanged back: an extra name of the kept copy.
  if (RemoveExtraLink(folder, record.privateName, record)) return Settled::Nothing;
  struct stat named {};
  const bool nameIsKept =
      StatAt(folder, record.name, named) && IsNode(named, record.keptDevice, record.keptInode);
  if (IsCheckedCopy(aside, record.copy)) {
    // Exchanged: the copy's name holds the kept content and the old copy, as checked, is what the
    // clean-up set out to remove.
    if (nameIsKept && sys::UnlinkAt(folder, record.privateName.c_str(), 0) == 0) {
      return Settled::Finished;
    }
  } else if (nameIsKept && sys::RenameAt(folder, record.privateName.c_str(), folder,
                                         record.name.c_str(), RENAME_EXCHANGE) == 0) {
    // Another file came out of the exchange: it gets its name back, and the link goes.
    if (RemoveExtraLink(folder, record.privateName, record)) return Settled::PutBack;
  }
  return PutBack(folder, record.folder, record.privateName, record.name, renamedPath);
}

bool ReadAll(int descriptor, std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Whether the file `name` in `folder` holds exactly `text`.
bool HoldsText(int folder, const std::string& name, const std::string& text) {
  const FileDescriptor file(sys::OpenAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string held;
  return file.IsOpen() && ReadAll(file.Get(), held) && held == text;
}

// Whether the open folder is the node the record was written for.
bool IsRecordedFolder(int folder, std::uint64_t device, std::uint64_t inode) {
  struct stat facts {};
  return sys::FileStatus(folder, facts) == 0 && IsNode(facts, device, inode);
}

// The trash folder and the copy's folder by their paths as the trash wrote them, which may lead
// through a link, as the trash itself reaches them; closed, with errno ENOENT, when the folder
// under that path is no longer the one recorded.
FileDescriptor OpenFolderByPath(const std::string& path, std::uint64_t device,
                                std::uint64_t inode) {
  FileDescriptor folder(sys::Open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.IsOpen() && !IsRecordedFolder(folder.Get(), device, inode)) {
    errno = ENOENT;
    return {};
  }
  return folder;
}

// The note written under its private name and stopped before it took its own: it is this
// clean-up's alone, whatever it holds.
bool RemoveNoteAside(int info, const AsideRecord& record) {
  return !record.noteAside.empty() && sys::UnlinkAt(info, record.noteAside.c_str(), 0) == 0;
}

// The note under its own name was written, then perhaps the file moved into the trash.
Settled SettleTrashedFile(int files, int info, const AsideRecord& record) {
  const std::string note = record.privateName + ".trashinfo";
  // Only the note this clean-up wrote: a note of the same name may be another file's.
  const auto removeNote = [&] {
    if (!HoldsText(info, note, record.note)) return Settled::Nothing;
    if (sys::UnlinkAt(info, note.c_str(), 0) == 0) return Settled::NoteRemoved;
    return Gone() ? Settled::Nothing : Settled::NotReached;
  };
  struct stat trashed {};
  if (!StatAt(files, record.privateName, trashed)) {
    return Gone() ? removeNote() : Settled::NotReached;
  }
  if (IsCheckedCopy(trashed, record.copy)) return Settled::Nothing;  // trashed, as asked
  // Another file under that name in the trash: the note is not its own, unless it was moved there
  // from the copy's place. It goes back into the folder it left, and into no other.
  const std::size_t slash = record.name.find_last_of('/');
  const FileDescriptor from =
      OpenFolderByPath(slash == 0 ? std::string("/") : record.name.substr(0, slash),
                       record.fromDevice, record.fromInode);
  const std::string fromName = record.name.substr(slash + 1);
  struct stat there {};
  if (!from.IsOpen()) return Settled::Nothing;
  if (StatAt(from.Get(), fromName, there)) {
    return IsCheckedCopy(there, record.copy) ? removeNote() : Settled::Nothing;
  }
  if (!Gone()) return Settled::NotReached;
  if (!RenameWithoutReplacing(files, record.privateName, from.Get(), fromName)) {
    return Settled::Nothing;
  }
  removeNote();
  return Settled::PutBack;
}

Settled SettleTrashNote(int trash, const AsideRecord& record) {
  const FileDescriptor files(
      sys::OpenAt(trash, "files", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const FileDescriptor info(
      sys::OpenAt(trash, "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!files.IsOpen() || !info.IsOpen()) return Gone() ? Settled::Nothing : Settled::NotReached;
  const bool asideRemoved = RemoveNoteAside(info.Get(), record);
  const Settled settled = SettleTrashedFile(files.Get(), info.Get(), record);
  return settled == Settled::Nothing && asideRemoved ? Settled::NoteRemoved : settled;
}

// The folder of a record, only when it is still the folder the record was written for: a folder
// put in its place since is another's, and nothing is moved in it.
FileDescriptor OpenRecordedFolder(const AsideRecord& record) {
  if (record.kind == AsideKind::TrashNote) {
    return OpenFolderByPath(record.folder, record.folderDevice, record.folderInode);
  }
  FileDescriptor folder = OpenFolderWithoutLinks(record.folder);
  if (folder.IsOpen() && !IsRecordedFolder(folder.Get(), record.folderDevice, record.folderInode)) {
    errno = ENOENT;
    return {};
  }
  return folder;
}

Settled Settle(const AsideRecord& record, const std::vector<AsideRecord>& links,
               std::string& renamedPath) {
  const FileDescriptor folder = OpenRecordedFolder(record);
  if (!folder.IsOpen()) return Gone() ? Settled::Nothing : Settled::NotReached;
  switch (record.kind) {
    case AsideKind::Copy:
      return SettleCopy(folder.Get(), record, links, renamedPath);
    case AsideKind::Link:
      return SettleLink(folder.Get(), record, renamedPath);
    case AsideKind::TrashNote:
      return SettleTrashNote(folder.Get(), record);
  }
  return Settled::NotReached;
}

void Count(Settled settled, AsideRecovery& recovery) {
  switch (settled) {
    case Settled::Nothing:
      break;
    case Settled::PutBack:
      ++recovery.putBack;
      break;
    case Settled::Renamed:
      ++recovery.renamed;
      break;
    case Settled::Finished:
      ++recovery.finished;
      break;
    case Settled::NoteRemoved:
      ++recovery.notesRemoved;
      break;
    case Settled::NotReached:
      ++recovery.notReached;
      break;
  }
}

bool IsJournalName(std::string_view name) {
  return name.ends_with(".journal") || name.ends_with(".new");
}

std::vector<std::string> JournalNames(int folder) {
  std::vector<std::string> names;
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return names;
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (IsJournalName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

void LeaveAlone(const std::string& path, AsideRecovery& recovery) {
  if (recovery.leftAlone++ == 0) recovery.leftAlonePath = path;
}

// The journal `name`, opened when it is a file of the user's own; never a link, a FIFO or a
// device. False when it is none of those, to be left alone.
bool OpenOwnJournal(int folder, const std::string& name, FileDescriptor& journal) {
  struct stat named {};
  // Gone meanwhile: removed by its process as it ended.
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(named.st_mode) || !IsOwnAndPrivate(named)) return false;
  journal = FileDescriptor(
      ::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!journal.IsOpen()) return errno == ENOENT;
  return ::fstat(journal.Get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
         IsOwnAndPrivate(opened) && IsNode(opened, named.st_dev, named.st_ino);
}

// Settles the journal `name` when its process has ended; removes it once nothing in it is left.
void RecoverJournal(int folder, const std::string& folderPath, const std::string& name,
                    AsideRecovery& recovery) {
  FileDescriptor journal;
  if (!OpenOwnJournal(folder, name, journal)) {
    LeaveAlone(JoinPath(folderPath, name), recovery);
    return;
  }
  // Held: its process is running.
  if (!journal.IsOpen() || ::flock(journal.Get(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat facts {};
  // Removed by its process as it ended, between the opening and the lock.
  if (::fstat(journal.Get(), &facts) != 0 || facts.st_nlink == 0) return;
  std::string text;
  if (!ReadAll(journal.Get(), text)) return;
  const std::vector<NumberedRecord> unfinished = UnfinishedRecords(text);
  std::vector<AsideRecord> links;
  for (const NumberedRecord& numbered : unfinished) {
    if (numbered.record.kind == AsideKind::Link) links.push_back(numbered.record);
  }
  bool allSettled = true;
  for (const NumberedRecord& numbered : unfinished) {
    const Settled settled = Settle(numbered.record, links, recovery.renamedPath);
    Count(settled, recovery);
    if (settled == Settled::NotReached) {
      allSettled = false;
    } else {
      // Written at once: a recovery that is itself stopped does not do it twice.
      const std::string done = DoneLine(numbered.id);
      if (::write(journal.Get(), done.data(), done.size()) < 0) allSettled = false;
    }
  }
  if (allSettled) ::unlinkat(folder, name.c_str(), 0);
}

}  // namespace

AsideRecovery RecoverLeftAside() {
  AsideRecovery recovery;
  const std::string folderPath = JournalFolder();
  if (folderPath.empty()) return recovery;
  std::error_code error;
  const FileDescriptor folder = OpenOwnFolder(folderPath, error);
  if (!folder.IsOpen()) {
    // No journal was ever written, or none can be: nothing to say.
    if (error != std::errc::no_such_file_or_directory) LeaveAlone(folderPath, recovery);
    return recovery;
  }
  for (const std::string& name : JournalNames(folder.Get())) {
    RecoverJournal(folder.Get(), folderPath, name, recovery);
  }
  return recovery;
}

}  // namespace corvane::platform
