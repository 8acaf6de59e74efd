#include "engine/platform/deletion.h"

#include "engine/path.h"
#include "engine/platform/check_result.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_set_aside.h"
#include "engine/platform/windows/removal_steps.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* /*open*/) {
  removal::CheckedCopy copy;
  return removal::OpenCheckedCopy(folder, name, expected, 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, copy);
}

namespace {

// The copy set aside goes back to its name; the result says why.
DeletionResult Restore(removal::CheckedCopy& copy, const ScannedCopy& target,
                       DeletionResult result) {
  if (!removal::PutBack(copy)) result.movedTo = JoinPath(target.folder, ToWtf8(copy.asideName));
  return result;
}

}  // namespace

DeletionResult DeleteCopy(const ScannedCopy& target, const ScannedCopy& kept, OpenFolders* open) {
  // Shared for reading only: nobody writes, renames or deletes the copy while it is held, and the
  // rename aside and the deletion go through the very handle that was checked.
  removal::CheckedCopy copy;
  const CopyCheck check = removal::OpenCheckedCopy(target.folder, target.name, target.identity,
                                                   DELETE, FILE_SHARE_READ, copy);
  if (check.state != CopyState::AsScanned) return ResultOfCheck<DeletionResult>(check);
  removal::Reached(removal::Step::CopyChecked);
  const CopyCheck aside = removal::SetAside(copy);
  if (aside.state != CopyState::AsScanned) return ResultOfCheck<DeletionResult>(aside);
  removal::Reached(removal::Step::CopySetAside);
  // With the copy away from its name, a kept copy that was the same file seen by another path is
  // gone from its path too, and one replaced meanwhile shows.
  const CopyCheck keptCheck = CheckCopy(kept.folder, kept.name, kept.identity, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return Restore(copy, target, {DeletionOutcome::KeptChanged, keptCheck.error, {}});
  }
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(copy.file.Get(), &facts)) {
    return Restore(copy, target, {DeletionOutcome::SystemRefused, LastError(), {}});
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(copy.file.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
    return Restore(copy, target, {DeletionOutcome::SystemRefused, LastError(), {}});
  }
  DeletionResult done;
  done.freedSpace = facts.nNumberOfLinks <= 1;
  return done;
}

}  // namespace corvane::platform
