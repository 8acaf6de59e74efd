#include "engine/platform/deletion.h"

#include "engine/platform/check_result.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/same_content.h"
#include "engine/platform/linux/system_calls.h"
#include "engine/platform/path.h"

namespace corvane::platform {

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected, OpenFolders* open) {
  OpenFolders ownFolders;
  OpenFolders& folders = open != nullptr ? *open : ownFolders;
  CopyCheck check;
  OpenAndCheck(folder, name, expected, folders, check);
  return check;
}

namespace {

// The copy set aside under `aside` goes back to its name; the result says why.
DeletionResult Restore(int opened, AsideResult& aside, const ScannedCopy& copy,
                       DeletionResult result, OpenFolders& folders) {
  const std::string stray = PutBack(opened, aside.privateName, copy.name, copy.identity.device);
  if (!stray.empty()) {
    result.movedTo = JoinPath(copy.folder, stray);
    aside.note.Leave();
  }
  CloseAll(folders);
  return result;
}

}  // namespace

DeletionResult DeleteCopy(const ScannedCopy& copy, const ScannedCopy& kept, OpenFolders* open) {
  OpenFolders ownFolders;
  OpenFolders& folders = open != nullptr ? *open : ownFolders;
  CopyCheck failure;
  const int opened = OpenFolder(copy.folder, folders, failure);
  if (opened < 0) return ResultOfCheck<DeletionResult>(failure);
  AsideResult aside = SetAside(opened, copy.name, copy.identity);
  if (aside.check.state != CopyState::AsScanned) {
    CloseAll(folders);
    DeletionResult result = ResultOfCheck<DeletionResult>(aside.check);
    if (!aside.strayName.empty()) result.movedTo = JoinPath(copy.folder, aside.strayName);
    return result;
  }
  // With the copy away from its name, a kept copy that was the same file seen through another
  // mount is gone from its path too, and one replaced meanwhile shows.
  const CopyCheck keptCheck = CheckKeptStays(kept, folders);
  if (keptCheck.state != CopyState::AsScanned) {
    return Restore(opened, aside, copy, {DeletionOutcome::KeptChanged, keptCheck.error, {}},
                   folders);
  }
  if (const CopyCheck same =
          SameContentAsKept(opened, aside.privateName, copy, kept, aside.lease, folders);
      same.state != CopyState::AsScanned) {
    return Restore(opened, aside, copy, ResultOfCheck<DeletionResult>(same), folders);
  }
  // Opened for writing since its check: an edit may have landed before our rename hid it.
  if (aside.lease.Broken()) {
    return Restore(opened, aside, copy, {DeletionOutcome::Changed, {}, {}}, folders);
  }
  // The private name is ours alone: what it names is the file just checked.
  if (sys::UnlinkAt(opened, aside.privateName.c_str(), 0) != 0) {
    return Restore(opened, aside, copy, {DeletionOutcome::SystemRefused, LastError(), {}}, folders);
  }
  DeletionResult done;
  done.freedSpace = aside.links <= 1;
  return done;
}

}  // namespace corvane::platform
