#pragma once

#include "engine/platform/file_identity.h"

namespace corvane::platform {

// The time now on the clock that stamps files' times: UTC, as FileTime counts it.
FileTime WallClock();

}  // namespace corvane::platform
