#pragma once

// Sending one file to the Recycle Bin through the shell's file operation, which can be told not
// to delete what the bin cannot take.

#include <string>

#include "engine/platform/trash.h"

namespace corvane::platform::removal {

// False, with the reason in `result`, when this system has no working file operation (Wine has
// none); true when it was tried, with what became of the file in `result`. Wants COM on the
// calling thread.
bool RecycleWithFileOperation(const std::wstring& path, TrashResult& result);

}  // namespace corvane::platform::removal
