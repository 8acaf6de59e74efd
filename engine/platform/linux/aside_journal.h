#pragma once

// The set-aside journal: before a clean-up puts a file under a name not its own (a private name
// in its folder, a link to be exchanged, a trash note), it writes down what it is about to do, and
// after the step that the step is over. A process that is killed in between leaves the record
// behind, and the next start of the window or of corvane-scan puts the file back
// (RecoverLeftAside).
//
// Each process writes a journal file of its own in the state folder and holds a lock on it while
// it lives, so that no start ever takes over the work of a process still running. Records are
// written with write(2) and never synced: a killed process leaves the system's cache intact, but
// a power loss may take the last records with it.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/file_identity.h"

namespace corvane::platform {

// Where the journals are kept: $XDG_STATE_HOME/Corvane, or ~/.local/state/Corvane; empty when
// neither is known.
std::string JournalFolder();

// Whether a journal, or their folder, is the user's own: owned by the user running the program
// and writable by nobody else. Another user who could write it could have the program move the
// user's files at will.
bool IsOwnAndPrivate(const struct stat& facts);

// The folder at `path`, opened only when it is a folder of the user's own (IsOwnAndPrivate) under
// that name itself, never a link; closed otherwise, with `error` saying why.
FileDescriptor OpenOwnFolder(const std::string& path, std::error_code& error);

// A step written down, from before it is taken until it is over. When it goes, the note writes
// that the step is over, unless told that the file stays under the name it was given.
class AsideNote {
 public:
  AsideNote() = default;
  AsideNote(std::uint64_t id, std::error_code error) : id_(id), error_(error) {}
  ~AsideNote();
  AsideNote(AsideNote&& other) noexcept;
  AsideNote& operator=(AsideNote&& other) noexcept;
  AsideNote(const AsideNote&) = delete;
  AsideNote& operator=(const AsideNote&) = delete;

  // Whether the step is written down; when not, it must not be taken, and Error() says why.
  explicit operator bool() const { return id_ != 0; }
  std::error_code Error() const { return error_; }

  // The file stays under the name it was given: the next start of the program puts it back.
  void Leave();

 private:
  void Finish();

  std::uint64_t id_ = 0;
  std::error_code error_;
};

// `folder` was just opened: whatever this thread remembers under its number was another folder.
// Every folder given to the notes below is opened by a call that says so.
void ForgetFolderPath(int folder);

// The copy `name` in the open folder `folder` is about to be renamed to `privateName` there.
AsideNote NoteAside(int folder, const std::string& privateName, const std::string& name,
                    const FileIdentity& copy);

// A link to the kept copy is about to be made as `privateName` in the open folder `folder`, and
// exchanged with the copy `name` there.
AsideNote NoteLink(int folder, const std::string& privateName, const std::string& name,
                   const FileIdentity& copy, const FileIdentity& kept);

// A file about to move into a trash folder, with its note.
struct TrashStep {
  std::string trashFolder;  // by its path, as the trash reaches it
  std::uint64_t trashDevice = 0;
  std::uint64_t trashInode = 0;
  std::string trashName;  // the file's name in "files"; its note's, less ".trashinfo", in "info"
  std::string fromPath;   // the file's full path
  std::string note;       // the note's text
  std::string noteAside;  // the private name in "info" the note is written under first
};

// The note of `step` is about to be written, then the copy in the open folder `fromFolder` moves
// into the trash.
AsideNote NoteTrash(const TrashStep& step, int fromFolder, const FileIdentity& copy);

}  // namespace corvane::platform
