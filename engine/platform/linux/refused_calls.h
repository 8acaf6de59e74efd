#pragma once

// What a file system, known by its device, was found to refuse, so that each copy on it does not
// pay a failed call first. Remembered for the life of the program: a device number that a later
// mount takes over is only ever given the slower, plainer form.

#include <cstdint>

namespace corvane::platform {

enum class Refused : unsigned {
  RenameFlags = 1,  // renameat2 with RENAME_NOREPLACE or RENAME_EXCHANGE (FUSE, some network)
  Links = 2,        // hard links (FAT through FUSE)
};

bool IsRefused(std::uint64_t device, Refused what);
void NoteRefused(std::uint64_t device, Refused what);

// Whether `error` from renameat2 says it does not take the flags asked for.
bool FlagsRefused(int error);
// Whether `error` from linkat says the file system makes no hard links.
bool LinksRefused(int error);

}  // namespace corvane::platform
