#include "engine/platform/deletion.h"

#include "engine/platform/check_result.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/system_error.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* /*open*/) {
  removal::CheckedCopy copy;
  return removal::OpenCheckedCopy(folder, name, expected, 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, copy);
}

DeletionResult DeleteCopy(const ScannedCopy& target, const ScannedCopy& kept, OpenFolders* open) {
  // Shared for reading only: nobody writes, renames or deletes the copy between the check and
  // the deletion, which goes through the very handle that was checked.
  removal::CheckedCopy copy;
  const CopyCheck check = removal::OpenCheckedCopy(target.folder, target.name, target.identity,
                                                   DELETE, FILE_SHARE_READ, copy);
  if (check.state != CopyState::AsScanned) return ResultOfCheck<DeletionResult>(check);
  const CopyCheck keptCheck = CheckCopy(kept.folder, kept.name, kept.identity, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return {DeletionOutcome::KeptChanged, keptCheck.error, {}};
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(copy.file.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
    return {DeletionOutcome::SystemRefused, LastError(), {}};
  }
  return {};
}

}  // namespace corvane::platform
