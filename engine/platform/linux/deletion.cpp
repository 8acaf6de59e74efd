#include "engine/platform/deletion.h"

#include "engine/path.h"
#include "engine/platform/check_result.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* open) {
  OpenFolders ownFolders;
  OpenFolders& folders = open != nullptr ? *open : ownFolders;
  CopyCheck check;
  OpenAndCheck(folder, name, expected, folders, check);
  return check;
}

DeletionResult DeleteCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected, OpenFolders* open) {
  OpenFolders ownFolders;
  OpenFolders& folders = open != nullptr ? *open : ownFolders;
  CopyCheck failure;
  const int opened = OpenFolder(folder, folders, failure);
  if (opened < 0) return ResultOfCheck<DeletionResult>(failure);
  AsideResult aside = SetAside(opened, name, expected);
  if (aside.check.state != CopyState::AsScanned) {
    CloseAll(folders);
    DeletionResult result = ResultOfCheck<DeletionResult>(aside.check);
    if (!aside.strayName.empty()) result.movedTo = JoinPath(folder, aside.strayName);
    return result;
  }
  // The private name is ours alone: what it names is the file just checked.
  if (sys::UnlinkAt(opened, aside.privateName.c_str(), 0) != 0) {
    DeletionResult result{DeletionOutcome::SystemRefused, LastError(), {}};
    if (!RenameWithoutReplacing(opened, aside.privateName, opened, name)) {
      result.movedTo = JoinPath(folder, aside.privateName);
      aside.note.Leave();
    }
    CloseAll(folders);
    return result;
  }
  return {};
}

}  // namespace corvane::platform
