#pragma once

// The desktop's trash, as the freedesktop.org rules lay it out: the home trash for files on the
// file system of the user's data folder, a trash at the top of every other file system, and for
// each trashed file a ".trashinfo" that lets the desktop put it back.

#include <memory>
#include <string>
#include <system_error>

#include "engine/file_identity.h"
#include "engine/platform/open_folders.h"

namespace corvane::platform {

enum class TrashOutcome {
  Trashed,
  Changed,        // the copy changed since the scan
  NotPlainFile,   // no longer a regular file reached without a symbolic link
  NoTrash,        // its file system has no trash this user may use; the error says why
  SystemRefused,  // see the error
};

struct TrashResult {
  TrashOutcome outcome = TrashOutcome::Trashed;
  std::error_code error;  // set with NoTrash and SystemRefused
  std::string trashedAs;  // the file's path inside the trash, when trashed
  // Set when another file stood in the copy's place and could not be given its name back: where
  // that file is now.
  std::string movedTo;
};

// One use of the trash for many files; it finds each file system's trash once.
class Trash {
 public:
  // The home trash at $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
  Trash();
  explicit Trash(std::string homeTrash);
  ~Trash();
  Trash(const Trash&) = delete;
  Trash& operator=(const Trash&) = delete;

  // Moves the file `name` in `folder` to the trash of its file system if it is still the one the
  // scan met, checked again once it is there; any other file is moved back. Never deletes it
  // instead. A name already in the trash gets a number: "foo.txt", "foo.2.txt", ...
  TrashResult MoveToTrash(const std::string& folder, const std::string& name,
                          const FileIdentity& expected, OpenFolders* open = nullptr);

 private:
  TrashResult MoveCheckedToTrash(const std::string& folder, int opened, const std::string& name,
                                 const FileIdentity& expected);

  class Places;
  std::unique_ptr<Places> places_;
};

}  // namespace corvane::platform
