#include "engine/platform/deletion.h"

#include <unistd.h>

#include "engine/platform/check_result.h"
#include "engine/platform/linux/checked_copy.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected) {
  FileDescriptor opened;
  return OpenCheckedCopy(folder, name, expected, opened);
}

DeletionResult DeleteCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected) {
  FileDescriptor opened;
  const CopyCheck check = OpenCheckedCopy(folder, name, expected, opened);
  if (check.state != CopyState::AsScanned) {
    return ResultOfCheck<DeletionResult>(check);
  }
  // unlinkat removes the name itself; should it have become a link since the check, the link
  // goes, never what it points to.
  if (::unlinkat(opened.Get(), name.c_str(), 0) != 0) {
    return {DeletionOutcome::SystemRefused, LastError()};
  }
  return {};
}

}  // namespace corvane::platform
