#pragma once

// One line of the set-aside journal: a step that puts a file under a name not its own, written
// before the step, and the line that says the step is over. Names and paths are bytes of any
// kind, so each is written with its spaces, newlines, control bytes and "%" as %XX.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_identity.h"

namespace corvane::platform {

enum class AsideKind : char {
  Copy = 'A',       // a copy renamed to a private name in its folder
  Link = 'L',       // a link to the kept copy made under a private name, to be exchanged
  TrashNote = 'T',  // a trash note written for a file about to move into the trash
};

struct AsideRecord {
  AsideKind kind = AsideKind::Copy;
  // The folder of the private name, by its full path; for a trash note, the trash folder.
  std::string folder;
  // The private name in the folder; for a trash note, the file's name in the trash.
  std::string privateName;
  // The name the file belongs to, in the folder; for a trash note, the full path it came from.
  std::string name;
  // The copy as it was checked: device, inode, size and modification time (not the change time,
  // which the step itself moves).
  FileIdentity copy;
  // For a link: the kept copy, by device and inode.
  std::uint64_t keptDevice = 0;
  std::uint64_t keptInode = 0;
  // For a trash note: the note's text, by which it is told from a note of another file.
  std::string note;
  // The folder of the private name (for a trash note, the trash folder) by device and inode: a
  // record is carried out only in the folder it was written for.
  std::uint64_t folderDevice = 0;
  std::uint64_t folderInode = 0;
  // For a trash note: the folder the file came from, by device and inode, the only one it is ever
  // put back into; and the private name in "info" under which the note is written before it takes
  // its own name whole.
  std::uint64_t fromDevice = 0;
  std::uint64_t fromInode = 0;
  std::string noteAside{};
};

struct NumberedRecord {
  std::uint64_t id = 0;
  AsideRecord record;
};

std::string RecordLine(std::uint64_t id, const AsideRecord& record);
std::string DoneLine(std::uint64_t id);

// The records of a journal's text with no done line after them, in the order written. A line that
// cannot be read, such as one cut short by the end of its writer, is passed over: its step never
// began.
std::vector<NumberedRecord> UnfinishedRecords(std::string_view journal);

}  // namespace corvane::platform
