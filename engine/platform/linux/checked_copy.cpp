#include "engine/platform/linux/checked_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <random>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/refused_calls.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {

// Two folders: the kept copy's and that of the copies acted on.
class OpenFolders::Held {
 public:
  struct Folder {
    std::string path;
    FileDescriptor descriptor;
    int uses = 0;
    std::uint64_t lastUse = 0;
  };
  // A folder is walked again after this many copies, so that a change of its path is met.
  static constexpr int kMaxUses = 1000;

  std::array<Folder, 2> folders;
  std::uint64_t uses = 0;
};

OpenFolders::OpenFolders() : held_(std::make_unique<Held>()) {}
OpenFolders::~OpenFolders() = default;

namespace {

constexpr int kAttempts = 100;

}  // namespace

std::error_code LastError() { return {errno, std::generic_category()}; }

bool Matches(const struct stat& facts, const FileIdentity& expected, Match match) {
  const bool sameNode = facts.st_dev == expected.device && facts.st_ino == expected.inode &&
                        facts.st_size == expected.size &&
                        facts.st_mtim.tv_sec == expected.modified.seconds &&
                        facts.st_mtim.tv_nsec == expected.modified.nanoseconds;
  if (match == Match::SameNode) return sameNode;
  return sameNode && facts.st_ctim.tv_sec == expected.changed.seconds &&
         facts.st_ctim.tv_nsec == expected.changed.nanoseconds;
}

FileIdentity IdentityOf(const struct stat& facts) {
  return {facts.st_dev,
          facts.st_ino,
          facts.st_size,
          {facts.st_mtim.tv_sec, static_cast<std::int32_t>(facts.st_mtim.tv_nsec)},
          {facts.st_ctim.tv_sec, static_cast<std::int32_t>(facts.st_ctim.tv_nsec)}};
}

int OpenFolder(const std::string& path, OpenFolders& open, CopyCheck& failure) {
  OpenFolders::Held& held = open.Own();
  ++held.uses;
  for (OpenFolders::Held::Folder& folder : held.folders) {
    if (folder.descriptor.IsOpen() && folder.path == path &&
        folder.uses < OpenFolders::Held::kMaxUses) {
      ++folder.uses;
      folder.lastUse = held.uses;
      return folder.descriptor.Get();
    }
  }
  // The folder used longest ago makes room: the other may be in use for the same action.
  OpenFolders::Held::Folder& slot = *std::min_element(
      held.folders.begin(), held.folders.end(),
      [](const auto& one, const auto& other) { return one.lastUse < other.lastUse; });
  slot = {path, OpenFolderWithoutLinks(path), 1, held.uses};
  if (slot.descriptor.IsOpen()) {
    ForgetFolderPath(slot.descriptor.Get());
    return slot.descriptor.Get();
  }
  // A symbolic link (or a file) where the scan met a folder.
  failure = errno == ENOTDIR || errno == ELOOP ? CopyCheck{CopyState::NotPlainFile, {}}
                                               : CopyCheck{CopyState::SystemError, LastError()};
  slot = {};
  return -1;
}

int OpenAndCheck(const std::string& folder, const std::string& name, const FileIdentity& expected,
                 OpenFolders& open, CopyCheck& check) {
  const int opened = OpenFolder(folder, open, check);
  if (opened >= 0) check = CheckInFolder(opened, name, expected);
  if (check.state == CopyState::AsScanned) return opened;
  CloseAll(open);
  return -1;
}

void CloseAll(OpenFolders& open) {
  for (OpenFolders::Held::Folder& folder : open.Own().folders) folder = {};
}

CopyCheck CheckInFolder(int folder, const std::string& name, const FileIdentity& expected,
                        Match match, struct stat* seen) {
  struct stat facts {};
  if (sys::StatAt(folder, name.c_str(), facts, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
    return {CopyState::SystemError, LastError()};
  }
  if (seen != nullptr) *seen = facts;
  if (!S_ISREG(facts.st_mode)) {
    return {CopyState::NotPlainFile, {}};
  }
  if (!Matches(facts, expected, match)) {
    return {CopyState::Changed, {}};
  }
  return {};
}

FileDescriptor OpenChecked(int folder, const std::string& name, const FileIdentity& expected,
                           Match match, CopyCheck& check) {
  check = CheckInFolder(folder, name, expected, match);
  if (check.state != CopyState::AsScanned) return {};
  FileDescriptor file(
      sys::OpenAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) {
    // A symbolic link took the name since its check.
    check = errno == ELOOP ? CopyCheck{CopyState::NotPlainFile, {}}
                           : CopyCheck{CopyState::SystemError, LastError()};
    return {};
  }
  struct stat facts {};
  if (sys::FileStatus(file.Get(), facts) != 0) {
    check = {CopyState::SystemError, LastError()};
  } else if (!S_ISREG(facts.st_mode)) {
    check = {CopyState::NotPlainFile, {}};
  } else if (!Matches(facts, expected, match)) {
    check = {CopyState::Changed, {}};
  }
  return check.state == CopyState::AsScanned ? std::move(file) : FileDescriptor();
}

namespace {

struct stat FactsOf(const struct statx& fresh) {
  struct stat facts {};
  facts.st_mode = fresh.stx_mode;
  facts.st_dev = makedev(fresh.stx_dev_major, fresh.stx_dev_minor);
  facts.st_ino = fresh.stx_ino;
  facts.st_nlink = fresh.stx_nlink;
  facts.st_size = static_cast<off_t>(fresh.stx_size);
  facts.st_mtim = {fresh.stx_mtime.tv_sec, fresh.stx_mtime.tv_nsec};
  facts.st_ctim = {fresh.stx_ctime.tv_sec, fresh.stx_ctime.tv_nsec};
  return facts;
}

}  // namespace

int FreshStatus(int folder, const std::string& name, struct stat& facts) {
  // FORCE_SYNC: a FUSE or network mount answers from the file system, not from a cache that may
  // still hold the facts from before our own last link.
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_FORCE_SYNC |
                    (name.empty() ? AT_EMPTY_PATH : 0);
  struct statx fresh {};
  if (sys::StatX(folder, name.c_str(), flags, STATX_BASIC_STATS, fresh) != 0) return -1;
  facts = FactsOf(fresh);
  return 0;
}

CopyCheck CheckFresh(int folder, const std::string& name, const FileIdentity& expected, Match match,
                     struct stat* seen) {
  struct stat facts {};
  if (FreshStatus(folder, name, facts) != 0) return {CopyState::SystemError, LastError()};
  if (seen != nullptr) *seen = facts;
  if (!S_ISREG(facts.st_mode)) return {CopyState::NotPlainFile, {}};
  if (!Matches(facts, expected, match)) return {CopyState::Changed, {}};
  return {};
}

CopyCheck CheckKeptStays(const ScannedCopy& kept, OpenFolders& open) {
  CopyCheck check;
  const int folder = OpenFolder(kept.folder, open, check);
  if (folder < 0) return check;
  return CheckFresh(folder, kept.name, kept.identity);
}

std::string PrivateName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".corvane-";
  for (int i = 0; i < 16; ++i) name += kDigits[random() % 36];
  return name;
}

namespace {

// The plain rename, once `to` is seen free.
bool RenameToFreeName(int fromFolder, const std::string& from, int toFolder,
                      const std::string& to) {
  struct stat facts {};
  if (sys::StatAt(toFolder, to.c_str(), facts, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return sys::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0;
}

// The rename that refuses to replace, in one step; false with errno 0 where the file system does
// not make it.
bool RenameInOneStep(int fromFolder, const std::string& from, int toFolder, const std::string& to,
                     std::uint64_t device) {
  if (IsRefused(device, Refused::RenameFlags)) {
    errno = 0;
    return false;
  }
  if (sys::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (FlagsRefused(errno)) {
    NoteRefused(device, Refused::RenameFlags);
    errno = 0;
  }
  return false;
}

}  // namespace

bool RenameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to, std::uint64_t device) {
  if (RenameInOneStep(fromFolder, from, toFolder, to, device)) return true;
  if (errno != 0) return false;
  return RenameToFreeName(fromFolder, from, toFolder, to);
}

bool GiveName(int fromFolder, const std::string& ours, int toFolder, const std::string& name,
              std::uint64_t device) {
  if (RenameInOneStep(fromFolder, ours, toFolder, name, device)) return true;
  if (errno != 0) return false;
  if (!IsRefused(device, Refused::Links)) {
    if (sys::LinkAt(fromFolder, ours.c_str(), toFolder, name.c_str(), 0) == 0) {
      // No one else uses `ours`: what it names is the file just linked.
      sys::UnlinkAt(fromFolder, ours.c_str(), 0);
      return true;
    }
    if (!LinksRefused(errno)) return false;
    NoteRefused(device, Refused::Links);
  }
  return RenameToFreeName(fromFolder, ours, toFolder, name);
}

CopyCheck LeaseAndCheck(int folder, const std::string& name, const FileIdentity& expected,
                        ReadLease& lease) {
  // Opened as the scan opens a file to read it, without blocking and never through a link, and
  // checked on the descriptor: a pipe put in its place holds nothing up, and what is not the
  // scan's regular file is refused.
  lease = ReadLease::Take(folder, name);
  if (lease.Now() == ReadLease::State::Writing) return {CopyState::Changed, {}};
  // Not to be opened, or no lease on it (a link, a pipe, a file system without leases): by name.
  if (lease.Now() == ReadLease::State::Unavailable) return CheckInFolder(folder, name, expected);
  return CheckFresh(lease.File(), {}, expected);
}

bool Unguarded(const ReadLease& lease) { return lease.Now() != ReadLease::State::Held; }

AsideResult SetAside(int folder, const std::string& name, const FileIdentity& expected) {
  AsideResult result;
  result.check = LeaseAndCheck(folder, name, expected, result.lease);
  if (result.check.state != CopyState::AsScanned) return result;
  std::string aside;
  for (int attempt = 0;; ++attempt) {
    aside = PrivateName();
    result.note = NoteAside(folder, aside, name, expected);
    if (!result.note) {
      result.check = {CopyState::SystemError, result.note.Error()};
      return result;
    }
    if (RenameWithoutReplacing(folder, name, folder, aside, expected.device)) break;
    if (errno != EEXIST || attempt + 1 == kAttempts) {
      result.check = {CopyState::SystemError, LastError()};
      return result;
    }
  }
  // Whatever stood under the name in the moment of the rename is what moved.
  struct stat facts {};
  result.check = CheckInFolder(folder, aside, expected, Match::SameNode, &facts);
  if (result.check.state == CopyState::AsScanned) {
    result.privateName = std::move(aside);
    result.links = facts.st_nlink;
    return result;
  }
  // Not the scan's file, or not to be told: it gets its name back unless that was taken.
  result.strayName = PutBack(folder, aside, name, expected.device);
  if (!result.strayName.empty()) result.note.Leave();
  return result;
}

std::string PutBack(int folder, const std::string& aside, const std::string& name,
                    std::uint64_t device) {
  if (GiveName(folder, aside, folder, name, device) || errno == ENOENT) return {};
  return aside;
}

}  // namespace corvane::platform
