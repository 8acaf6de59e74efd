#include "engine/platform/linux/aside_journal.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/aside_record.h"
#include "engine/platform/linux/write_all.h"
#include "engine/platform/path.h"

namespace corvane::platform {
namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr int kAttempts = 100;
// A journal whose every step is over is emptied once it holds this many bytes.
constexpr std::size_t kEmptiedAbove = std::size_t{64} << 10;

std::error_code LastSystemError() { return {errno, std::generic_category()}; }

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a folder and the folders above it that are missing, private to the user.
bool MakeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), kPrivateFolder) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT || path == "/") return false;
  return MakeFolders(ParentOf(path)) &&
         (::mkdir(path.c_str(), kPrivateFolder) == 0 || errno == EEXIST);
}

std::string RandomText() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string text;
  for (int i = 0; i < 12; ++i) text += kDigits[random() % 36];
  return text;
}

// The full path of an open folder, as the system knows it now.
bool SystemPath(int folder, std::string& path) {
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  path.resize(256);
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path.starts_with('/');
    }
    path.resize(path.size() * 2);
  }
}

// The paths and nodes of the folders last written down, known by their open descriptors: a
// clean-up sets aside many copies in one folder, and asking the system for them is the dearest part
// of a record. Asked again after some uses, so that a folder moved meanwhile is soon written by its
// new path; a descriptor opened anew is forgotten at once, as its number may be one closed before.
// An open descriptor's node never changes.
class FolderPaths {
 public:
  bool PathOf(int folder, std::string& path, std::uint64_t& device, std::uint64_t& inode) {
    Known* slot = &known_[next_];
    for (Known& known : known_) {
      if (known.descriptor == folder) {
        if (known.uses < kUses) {
          ++known.uses;
          path = known.path;
          device = known.device;
          inode = known.inode;
          return true;
        }
        slot = &known;
      }
    }
    struct stat facts {};
    if (::fstat(folder, &facts) != 0 || !SystemPath(folder, path)) return false;
    device = facts.st_dev;
    inode = facts.st_ino;
    if (slot == &known_[next_]) next_ = (next_ + 1) % known_.size();
    *slot = {folder, path, device, inode, 1};
    return true;
  }

  void Forget(int folder) {
    for (Known& known : known_) {
      if (known.descriptor == folder) known = {};
    }
  }

 private:
  static constexpr int kUses = 100;
  struct Known {
    int descriptor = -1;
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int uses = 0;
  };
  std::array<Known, 4> known_;
  std::size_t next_ = 0;
};

FolderPaths& PathsOfThisThread() {
  static thread_local FolderPaths paths;
  return paths;
}

bool FolderPath(int folder, std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  return PathsOfThisThread().PathOf(folder, path, device, inode);
}

// Forks seen by this process: a child made by fork opens a journal of its own, and leaves its
// parent's alone. Counted rather than asked of the system at every step.
std::atomic<unsigned> forks{0};

void CountFork() { forks.fetch_add(1, std::memory_order_relaxed); }

// The journal of this process, opened on the first step.
class ProcessJournal {
 public:
  static ProcessJournal& Get() {
    static ProcessJournal journal;
    return journal;
  }

  ~ProcessJournal() {
    // Nothing left to put back: the journal goes with its process.
    if (IsOwn() && open_ == 0 && left_ == 0) ::unlinkat(folder_.Get(), name_.c_str(), 0);
  }

  std::uint64_t Open(const AsideRecord& record, std::error_code& error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready(error)) return 0;
    const std::uint64_t id = nextId_++;
    // The steps over since the last record go with it, in the same write: a done line lost with
    // its process costs the next start a look at a name already settled, nothing more.
    if (!Append(doneLines_ + RecordLine(id, record))) {
      error = LastSystemError();
      return 0;
    }
    doneLines_.clear();
    ++open_;
    return id;
  }

  void Close(std::uint64_t id, bool over) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!IsOwn()) return;  // a note made before a fork, in the parent's journal
    --open_;
    if (!over) {
      ++left_;
      return;
    }
    doneLines_ += DoneLine(id);
    if (open_ == 0 && left_ == 0 && size_ > kEmptiedAbove && ::ftruncate(file_.Get(), 0) == 0) {
      size_ = 0;
      doneLines_.clear();
    }
  }

 private:
  ProcessJournal() { ::pthread_atfork(nullptr, nullptr, CountFork); }

  bool IsOwn() const {
    return file_.IsOpen() && generation_ == forks.load(std::memory_order_relaxed);
  }

  bool Ready(std::error_code& error) {
    if (IsOwn()) return true;
    // A fork's child: the parent's journal and its lock stay the parent's.
    Forget();
    generation_ = forks.load(std::memory_order_relaxed);
    const std::string folder = JournalFolder();
    if (folder.empty()) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return false;
    }
    if (!MakeFolders(folder)) {
      error = LastSystemError();
      return false;
    }
    folder_ = OpenOwnFolder(folder, error);
    if (!folder_.IsOpen()) return false;
    if (!CreateLockedFile()) {
      error = LastSystemError();
      file_ = {};
      return false;
    }
    return true;
  }

  // The file is made under a name that says it is new, locked, and only then given the name of a
  // journal, so that a recovery never mistakes it for the journal of a process that ended.
  bool CreateLockedFile() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string base = std::to_string(::getpid()) + "-" + RandomText();
      const std::string fresh = base + ".new";
      file_ = FileDescriptor(
          ::openat(folder_.Get(), fresh.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!file_.IsOpen()) {
        if (errno == EEXIST) continue;
        return false;
      }
      name_ = base + ".journal";
      if (::flock(file_.Get(), LOCK_EX) == 0 &&
          ::renameat2(folder_.Get(), fresh.c_str(), folder_.Get(), name_.c_str(),
                      RENAME_NOREPLACE) == 0) {
        return true;
      }
      const int failure = errno;
      ::unlinkat(folder_.Get(), fresh.c_str(), 0);
      errno = failure;
      // A recovery took the empty file away before it was locked: another name is tried.
      if (errno != ENOENT && errno != EEXIST) return false;
    }
    return false;
  }

  bool Append(const std::string& lines) {
    // A line cut short by a failed write is ended first, so that it takes no record with it.
    if (cut_ && !WriteAll(file_.Get(), "\n")) return false;
    cut_ = !WriteAll(file_.Get(), lines);
    if (cut_) return false;
    size_ += lines.size();
    return true;
  }

  void Forget() {
    file_ = {};
    folder_ = {};
    name_.clear();
    doneLines_.clear();
    open_ = 0;
    left_ = 0;
    size_ = 0;
    cut_ = false;
  }

  std::mutex mutex_;
  unsigned generation_ = 0;  // the forks seen when the journal was opened
  FileDescriptor folder_;
  FileDescriptor file_;
  std::string name_;
  std::uint64_t nextId_ = 1;
  std::size_t open_ = 0;  // steps under way
  std::size_t left_ = 0;  // steps whose file stayed under another name: kept for the next start
  std::size_t size_ = 0;
  std::string doneLines_;  // steps over, written with the next record
  bool cut_ = false;       // the last write was cut short
};

AsideNote Note(const AsideRecord& record) {
  std::error_code error;
  const std::uint64_t id = ProcessJournal::Get().Open(record, error);
  return {id, error};
}

FileIdentity Checked(const FileIdentity& copy) {
  return {copy.device, copy.inode, copy.size, copy.modified, {}};
}

// A record of a step in the open folder `folder`, known by its path and its node.
AsideNote NoteInFolder(int folder, AsideRecord& record) {
  if (!FolderPath(folder, record.folder, record.folderDevice, record.folderInode)) {
    return {0, LastSystemError()};
  }
  return Note(record);
}

}  // namespace

std::string JournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return JoinPath(state, "Corvane");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return JoinPath(home, ".local/state/Corvane");
  return {};
}

bool IsOwnAndPrivate(const struct stat& facts) {
  return facts.st_uid == ::geteuid() && (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

FileDescriptor OpenOwnFolder(const std::string& path, std::error_code& error) {
  FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat facts {};
  if (!folder.IsOpen() || ::fstat(folder.Get(), &facts) != 0) {
    error = LastSystemError();
    return {};
  }
  if (!IsOwnAndPrivate(facts)) {
    error = std::make_error_code(std::errc::permission_denied);
    return {};
  }
  return folder;
}

void ForgetFolderPath(int folder) { PathsOfThisThread().Forget(folder); }

AsideNote::~AsideNote() { Finish(); }

AsideNote::AsideNote(AsideNote&& other) noexcept
    : id_(std::exchange(other.id_, 0)), error_(other.error_) {}

AsideNote& AsideNote::operator=(AsideNote&& other) noexcept {
  if (this != &other) {
    Finish();
    id_ = std::exchange(other.id_, 0);
    error_ = other.error_;
  }
  return *this;
}

void AsideNote::Leave() {
  if (id_ != 0) ProcessJournal::Get().Close(std::exchange(id_, 0), false);
}

void AsideNote::Finish() {
  if (id_ != 0) ProcessJournal::Get().Close(std::exchange(id_, 0), true);
}

AsideNote NoteAside(int folder, const std::string& privateName, const std::string& name,
                    const FileIdentity& copy) {
  AsideRecord record;
  record.kind = AsideKind::Copy;
  record.privateName = privateName;
  record.name = name;
  record.copy = Checked(copy);
  return NoteInFolder(folder, record);
}

AsideNote NoteLink(int folder, const std::string& privateName, const std::string& name,
                   const FileIdentity& copy, const FileIdentity& kept) {
  AsideRecord record;
  record.kind = AsideKind::Link;
  record.privateName = privateName;
  record.name = name;
  record.copy = Checked(copy);
  record.keptDevice = kept.device;
  record.keptInode = kept.inode;
  return NoteInFolder(folder, record);
}

AsideNote NoteTrash(const TrashStep& step, int fromFolder, const FileIdentity& copy) {
  AsideRecord record;
  record.kind = AsideKind::TrashNote;
  record.folder = step.trashFolder;
  record.privateName = step.trashName;
  record.name = step.fromPath;
  record.copy = Checked(copy);
  record.note = step.note;
  record.folderDevice = step.trashDevice;
  record.folderInode = step.trashInode;
  record.noteAside = step.noteAside;
  // Its node from what the journal knows of the open folder: many copies leave one folder.
  std::string fromFolderPath;
  if (!FolderPath(fromFolder, fromFolderPath, record.fromDevice, record.fromInode)) {
    return {0, LastSystemError()};
  }
  return Note(record);
}

}  // namespace corvane::platform
