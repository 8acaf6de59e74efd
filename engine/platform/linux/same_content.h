#pragma once

// Comparing, byte by byte, a copy about to be acted on with the copy that stays: for copies that
// a scan grouped by a print from the print store, without reading them.

#include <string>

#include "engine/platform/deletion.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/linux/read_lease.h"
#include "engine/platform/open_folders.h"
#include "engine/platform/scanned_copy.h"

namespace corvane::platform {

// Whether the file `name` in `folder`, still the node `expected` names, holds the bytes of the
// file `otherName` in `otherFolder`, still the node `other` names. Changed when the bytes differ
// or either file is another node now; SystemError when either cannot be read.
CopyCheck CompareContent(int folder, const std::string& name, const FileIdentity& expected,
                         int otherFolder, const std::string& otherName, const FileIdentity& other);

// For a copy set aside under `aside` in `folder`: where either it or `kept` was grouped by a
// stored print, or no lease watched the copy (`lease`), whether their bytes are the same; as
// scanned otherwise.
CopyCheck SameContentAsKept(int folder, const std::string& aside, const ScannedCopy& copy,
                            const ScannedCopy& kept, const ReadLease& lease, OpenFolders& open);

}  // namespace corvane::platform
