#pragma once

// Reaching a copy that a scan met, for the calls that act on it: its folder opened without
// following a link anywhere on its path, the copy checked in it against the scan, and set aside
// under a private name so that what is acted on is the very file that was checked.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "engine/platform/deletion.h"
#include "engine/platform/file_descriptor.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/linux/aside_journal.h"
#include "engine/platform/linux/read_lease.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

std::error_code LastError();

// How closely a file must match the scan. Our own rename moves the change time, so after it only
// the node, its size and its modification time are compared.
enum class Match { Whole, SameNode };

bool Matches(const struct stat& facts, const FileIdentity& expected, Match match);
FileIdentity IdentityOf(const struct stat& facts);

// The folder `path`, reached without a link, from `open` when it holds it; -1 with the reason in
// `failure` when it cannot be opened.
int OpenFolder(const std::string& path, OpenFolders& open, CopyCheck& failure);
// Closes every folder `open` holds: after any doubt the next copy walks its path again.
void CloseAll(OpenFolders& open);

// Opens the copy's folder and checks the copy in it: the folder, or -1 with every folder `open`
// holds closed and the reason in `check`.
int OpenAndCheck(const std::string& folder, const std::string& name, const FileIdentity& expected,
                 OpenFolders& open, CopyCheck& check);

// Checks the file `name` in an open folder against the scan; `seen` receives its facts.
CopyCheck CheckInFolder(int folder, const std::string& name, const FileIdentity& expected,
                        Match match = Match::Whole, struct stat* seen = nullptr);

// `name` in `folder` opened read-only, if it is the regular file `expected` names. Checked by name
// first, so that a device or a pipe put in its place is never opened (nor waited on), then on the
// opened file, so that a file swapped in between the two shows.
FileDescriptor OpenChecked(int folder, const std::string& name, const FileIdentity& expected,
                           Match match, CopyCheck& check);

// The facts of `name` in `folder` (of `folder` itself when `name` is empty), asked of the file
// system itself rather than of the kernel's caches; -1 with errno set when it cannot tell.
int FreshStatus(int folder, const std::string& name, struct stat& facts);

// As CheckInFolder, with the facts from FreshStatus.
CopyCheck CheckFresh(int folder, const std::string& name, const FileIdentity& expected,
                     Match match = Match::Whole, struct stat* seen = nullptr);

// Whether `kept` still stands at its path exactly as the scan met it, asked of the file system
// itself rather than of the kernel's caches: a FUSE or network mount may otherwise answer for a
// name that is gone. On failure the folders `open` holds stay open; the caller closes them.
CopyCheck CheckKeptStays(const ScannedCopy& kept, OpenFolders& open);

// A name of our own for a file in a folder: hidden, random, never one the user chose.
std::string PrivateName();

// Renames `from` in `fromFolder` to `to` in `toFolder`, both on `device`, unless `to` is taken.
// Where the file system refuses to make that one step (FUSE), `to` is looked up and, when free,
// renamed to plainly: a file made under `to` in between would be replaced, so `to` must be a name
// no one else chooses (a private name, or a trash name whose note is ours).
bool RenameWithoutReplacing(int fromFolder, const std::string& from, int toFolder,
                            const std::string& to, std::uint64_t device);

// Gives the file under `ours`, a name no one else uses, the name `name` unless that is taken.
// Where the one step is refused, a link under `name` (refused when taken) and the removal of
// `ours` do it; where links are refused too, the plain rename to a name seen free.
bool GiveName(int fromFolder, const std::string& ours, int toFolder, const std::string& name,
              std::uint64_t device);

// Takes a read lease on `name` in `folder` and checks the leased file against the scan in full,
// as the file system itself tells it: a change made before the lease shows in its change time,
// one after it breaks the lease, and a file open for writing all along is refused the lease and
// taken as changed. Where no lease is to be had, `lease` holds none and a check by name stands
// alone: the caller compares the bytes instead (see Unguarded).
CopyCheck LeaseAndCheck(int folder, const std::string& name, const FileIdentity& expected,
                        ReadLease& lease);

// Whether no lease watches the copy: a same-size edit that put its times back would not show, so
// its bytes are compared with the kept copy's before it is acted on.
bool Unguarded(const ReadLease& lease);

// A copy checked in full under a read lease, renamed to a private name in its folder and checked
// there again. Our rename moves the change time, so the lease, not that check, shows an edit
// made after the first: the caller asks it (Broken) right before the step that cannot be undone.
struct AsideResult {
  CopyCheck check;
  std::string privateName;  // the copy's name now, when the check passed
  std::string strayName;    // another file met there and left under this name: its own was taken
  std::uint64_t links = 1;  // the copy's number of names, as the check after the rename saw it
  AsideNote note;           // the set-aside, written down until the caller is done with it
  ReadLease lease;          // on the copy, from before its check until the caller is done
};
AsideResult SetAside(int folder, const std::string& name, const FileIdentity& expected);

// Gives a file set aside under `aside` on `device` its name back; the name it is left under when
// that name was taken meanwhile, empty when put back (or gone).
std::string PutBack(int folder, const std::string& aside, const std::string& name,
                    std::uint64_t device);

}  // namespace corvane::platform
