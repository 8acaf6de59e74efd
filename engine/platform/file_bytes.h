#pragma once

// The viewer's reader is the platform's read-only file: it never waits for a writer, refuses
// what is not a regular file, and reads a piece at a time.

#include "engine/platform/read_only_file.h"

namespace corvane::platform {
using FileBytes = ReadOnlyFile;
}  // namespace corvane::platform

namespace corvane {
// The window still names the viewer's reader without the platform's namespace.
using platform::FileBytes;
}  // namespace corvane
