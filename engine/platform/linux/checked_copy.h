#pragma once

// Reaching a copy that a scan met, for the calls that act on it: its folder opened without
// following a link anywhere on its path, and the copy checked in it against the scan.

#include <string>
#include <system_error>

#include "engine/file_identity.h"
#include "engine/platform/deletion.h"
#include "engine/platform/file_descriptor.h"

namespace corvane::platform {

std::error_code LastError();

// Opens the folder of a copy into `folder` and checks the copy `name` in it.
CopyCheck OpenCheckedCopy(const std::string& path, const std::string& name,
                          const FileIdentity& expected, FileDescriptor& folder);

// Checks the file `name` in an open folder against the scan.
CopyCheck CheckInFolder(const FileDescriptor& folder, const std::string& name,
                        const FileIdentity& expected);

}  // namespace corvane::platform
