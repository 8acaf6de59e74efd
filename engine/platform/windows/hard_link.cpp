#include "engine/platform/hard_link.h"

#include "engine/platform/check_result.h"
#include "engine/platform/path.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_set_aside.h"
#include "engine/platform/windows/removal_steps.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

// Whether the file at `path` is the kept copy as the scan met it, but for its change time, which a
// new link moves; its identity now in `now`.
bool IsKeptFile(const std::wstring& path, const FileIdentity& kept, FileIdentity& now) {
  const ScopedHandle opened = OpenForFacts(path);
  NodeStatus status;
  if (!opened.IsOpen() || !StatHandle(opened.Get(), status)) return false;
  FileIdentity linked = status.identity;
  linked.changed = kept.changed;
  if (status.kind != EntryKind::Regular || linked != kept) return false;
  now = status.identity;
  return true;
}

class Linker {
 public:
  Linker(const ScannedCopy& copy, const ScannedCopy& kept) : copy_(copy), kept_(kept) {
    result_.keptNow = kept.identity;
  }

  LinkResult Run() {
    // Shared for reading only: nobody writes, renames or deletes the copy while it is held.
    const CopyCheck check = removal::OpenCheckedCopy(copy_.folder, copy_.name, copy_.identity,
                                                     DELETE, FILE_SHARE_READ, target_);
    if (check.state != CopyState::AsScanned) return Fail(ResultOfCheck<LinkResult>(check));
    if (copy_.identity.device != kept_.identity.device) {
      return Fail({LinkOutcome::OtherFileSystem, ErrorFromWin32(ERROR_NOT_SAME_DEVICE), {}, {}});
    }
    if (copy_.identity.SameFileAs(kept_.identity)) {  // already one file
      result_.freedSpace = false;
      return result_;
    }
    removal::Reached(removal::Step::CopyChecked);
    const CopyCheck aside = removal::SetAside(target_);
    if (aside.state != CopyState::AsScanned) return Fail(ResultOfCheck<LinkResult>(aside));
    removal::Reached(removal::Step::CopySetAside);
    // The kept copy, checked with the copy away from its name, is held for reading until the link
    // is made: nobody writes, renames or deletes it meanwhile.
    removal::CheckedCopy keptCopy;
    const CopyCheck keptCheck = removal::OpenCheckedCopy(kept_.folder, kept_.name, kept_.identity,
                                                         FILE_READ_DATA, FILE_SHARE_READ, keptCopy);
    if (keptCheck.state != CopyState::AsScanned) {
      return Restore(LinkOutcome::KeptChanged, keptCheck.error);
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!::GetFileInformationByHandle(target_.file.Get(), &facts)) {
      return Restore(LinkOutcome::SystemRefused, LastError());
    }
    // Windows deletes no read-only file: the old copy could not go once the link took its name.
    if ((facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Restore(LinkOutcome::SystemRefused, ErrorFromWin32(ERROR_ACCESS_DENIED));
    }
    // The copy's own name is free while the copy is set aside, unless someone took it meanwhile.
    if (!::CreateHardLinkW(target_.path.c_str(), keptCopy.path.c_str(), nullptr)) {
      return Restore(LinkOutcome::SystemRefused, LastError());
    }
    FileIdentity keptNow;
    const bool linkedKept = IsKeptFile(target_.path, kept_.identity, keptNow);
    keptCopy.file = {};
    if (!linkedKept) {
      ::DeleteFileW(target_.path.c_str());
      return Restore(LinkOutcome::KeptChanged, {});
    }
    // The old copy, under its private name, goes through the handle that was checked.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(target_.file.Get(), FileDispositionInfo, &disposition,
                                      sizeof disposition)) {
      // The copy's name holds the kept content already; the old copy stays under its private name.
      return Fail({LinkOutcome::SystemRefused, LastError(), AsideName(), {}});
    }
    result_.keptNow = keptNow;
    result_.freedSpace = facts.nNumberOfLinks <= 1;
    return result_;
  }

 private:
  std::string AsideName() const { return JoinPath(copy_.folder, ToWtf8(target_.asideName)); }

  // The copy set aside goes back to its name, unless that was taken meanwhile.
  LinkResult Restore(LinkOutcome outcome, std::error_code error) {
    LinkResult result{outcome, error, {}, {}};
    if (!removal::PutBack(target_)) result.movedTo = AsideName();
    return Fail(std::move(result));
  }

  LinkResult Fail(LinkOutcome outcome, std::error_code error) {
    return Fail({outcome, error, {}, {}});
  }

  LinkResult Fail(LinkResult result) const {
    result.keptNow = kept_.identity;
    return result;
  }

  const ScannedCopy& copy_;
  const ScannedCopy& kept_;
  removal::CheckedCopy target_;
  LinkResult result_;
};

}  // namespace

LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept,
                             OpenFolders* /*open*/) {
  return Linker(copy, kept).Run();
}

}  // namespace corvane::platform
