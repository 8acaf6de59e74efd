#include "engine/platform/deletion.h"

#include "engine/platform/check_result.h"
#include "engine/platform/path.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_set_aside.h"
#include "engine/platform/windows/removal_steps.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* /*open*/) {
  removal::CheckedCopy checked;
  return removal::OpenCheckedCopy(folder, name, expected, 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, checked);
}

namespace {

// The copy set aside goes back to its name; the result says why.
DeletionResult Restore(removal::CheckedCopy& checked, const ScannedCopy& copy,
                       DeletionResult result) {
  if (!removal::PutBack(checked)) result.movedTo = JoinPath(copy.folder, ToWtf8(checked.asideName));
  return result;
}

}  // namespace

DeletionResult DeleteCopy(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders* open) {
  // Shared for reading only: nobody writes, renames or deletes the copy while it is held, and the
  // rename aside and the deletion go through the very handle that was checked.
  removal::CheckedCopy checked;
  const CopyCheck check = removal::OpenCheckedCopy(copy.folder, copy.name, copy.identity, DELETE,
                                                   FILE_SHARE_READ, checked);
  if (check.state != CopyState::AsScanned) return ResultOfCheck<DeletionResult>(check);
  removal::Reached(removal::Step::CopyChecked);
  const CopyCheck aside = removal::SetAside(checked);
  if (aside.state != CopyState::AsScanned) return ResultOfCheck<DeletionResult>(aside);
  removal::Reached(removal::Step::CopySetAside);
  // With the copy away from its name, a kept copy that was the same file seen by another path is
  // gone from its path too, and one replaced meanwhile shows.
  const CopyCheck keptCheck = CheckCopy(kept.folder, kept.name, kept.identity, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return Restore(checked, copy, {DeletionOutcome::KeptChanged, keptCheck.error, {}});
  }
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(checked.file.Get(), &facts)) {
    return Restore(checked, copy, {DeletionOutcome::SystemRefused, LastError(), {}});
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(checked.file.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
    return Restore(checked, copy, {DeletionOutcome::SystemRefused, LastError(), {}});
  }
  DeletionResult done;
  done.freedSpace = facts.nNumberOfLinks <= 1;
  return done;
}

}  // namespace corvane::platform
