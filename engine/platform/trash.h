#pragma once

// The desktop's trash, as the freedesktop.org rules lay it out: the home trash for files on the
// file system of the user's data folder, a trash at the top of every other file system, and for
// each trashed file a ".trashinfo" that lets the desktop put it back.

#include <memory>
#include <string>
#include <system_error>

#include "engine/platform/file_identity.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

enum class TrashOutcome {
  Trashed,
  Changed,        // the copy changed since the scan
  NotPlainFile,   // no longer a regular file reached without a symbolic link
  NoTrash,        // its file system has no trash this user may use; the error says why
  KeptChanged,    // the copy that stays is no longer at its path as the scan met it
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

  // Moves `copy` to the trash of its file system if it is still the file the scan met, checked
  // again once it is there, and `kept` still stands at its path as the scan met it; otherwise
  // it is moved back. Never deletes it instead. A name already in the trash gets a number:
  // "foo.txt", "foo.2.txt", ...
  TrashResult MoveToTrash(const ScannedCopy& copy, const ScannedCopy& kept,
                          OpenFolders* open = nullptr);

 private:
  TrashResult MoveCheckedToTrash(const ScannedCopy& copy, int opened, const ScannedCopy& kept,
                                 OpenFolders& open);

  class Places;
  std::unique_ptr<Places> places_;
};

}  // namespace corvane::platform
