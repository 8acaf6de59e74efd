#include "engine/platform/block_sharing.h"

#include <windows.h>

#include "engine/platform/windows/system_error.h"

namespace corvane::platform {
namespace {

// ReFS can clone blocks between files; that is a step still to come. Until then no file system
// here shares, and no copy is opened for it.
ShareResult NotSupportedHere() {
  return {ShareOutcome::NotSupported, ErrorFromWin32(ERROR_NOT_SUPPORTED), 0};
}

}  // namespace

ShareResult ShareBlocks(const ScannedCopy& /*copy*/, const ScannedCopy& /*kept*/,
                        OpenFolders* /*open*/) {
  return NotSupportedHere();
}

ShareResult ProbeBlockSharing(const ScannedCopy& /*copy*/, const ScannedCopy& /*kept*/,
                              OpenFolders* /*open*/) {
  return NotSupportedHere();
}

}  // namespace corvane::platform
