#pragma once

// A checked copy renamed through its own handle to a private name in its folder, and back. What
// is then acted on is the very file that was checked, whatever comes to stand at its own name;
// and while it is away from that name, a kept copy that was the same file seen by another path
// is gone from its path too.

#include <windows.h>

#include <string>

#include "engine/platform/windows/removal_checked_copy.h"

namespace corvane::platform::removal {

// Renames the file open as `file` (with DELETE access) to the `\\?\` path `to`, unless a file
// stands there; false with the last error set.
bool RenameByHandle(HANDLE file, const std::wstring& to);

// Whether the file at the `\\?\` path `path` is the one open as `file`.
bool IsOpenFile(const std::wstring& path, HANDLE file);

// Renames the copy to a fresh private name in its folder, and checks that what stands there is
// the file held. Changed when it is not (Wine renames by the path a handle was opened with, so
// after another program moved the copy it moves whatever came to stand there): that file gets
// its name back.
CopyCheck SetAside(CheckedCopy& copy);

// Gives the copy set aside its own name back; false, the copy staying under its private name,
// when that name was taken meanwhile.
bool PutBack(CheckedCopy& copy);

}  // namespace corvane::platform::removal
