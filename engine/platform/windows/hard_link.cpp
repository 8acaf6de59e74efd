#include "engine/platform/hard_link.h"

#include <random>

#include "engine/platform/check_result.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/system_error.h"

namespace corvane::platform {
namespace {

std::wstring TemporaryName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring name = L".corvane-link-";
  for (int i = 0; i < 12; ++i) name += kDigits[random() % 36];
  return name;
}

// Links `kept` under a fresh name in `folder`; empty when that fails, with the last error set.
std::wstring LinkUnderTemporaryName(const std::wstring& kept, const removal::HeldFolder& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring path = folder.Child(TemporaryName());
    if (::CreateHardLinkW(path.c_str(), kept.c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

// The new link must be the kept file as the scan met it, whatever happened to its name. The link
// itself moved the file's change time: the kept copy's identity from now on, set in `now`.
bool IsKeptFile(const std::wstring& link, const FileIdentity& kept, FileIdentity& now) {
  const ScopedHandle opened = OpenForFacts(link);
  NodeStatus status;
  if (!opened.IsOpen() || !StatHandle(opened.Get(), status)) return false;
  FileIdentity linked = status.identity;
  linked.changed = kept.changed;
  if (status.kind != EntryKind::Regular || linked != kept) return false;
  now = status.identity;
  return true;
}

}  // namespace

LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept,
                             OpenFolders* /*open*/) {
  // The kept copy is held, shared for reading only, until the link is in place: nobody writes,
  // renames or deletes it in the meantime.
  removal::CheckedCopy keptCopy;
  const CopyCheck keptCheck =
      removal::OpenCheckedCopy(kept.folder, kept.name, kept.identity, 0, FILE_SHARE_READ, keptCopy);
  if (keptCheck.state != CopyState::AsScanned) {
    return {LinkOutcome::KeptChanged, keptCheck.error, {}, kept.identity};
  }
  removal::CheckedCopy target;
  const CopyCheck check =
      removal::OpenCheckedCopy(copy.folder, copy.name, copy.identity, 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, target);
  if (check.state != CopyState::AsScanned) {
    LinkResult result = ResultOfCheck<LinkResult>(check);
    result.keptNow = kept.identity;
    return result;
  }
  if (copy.identity.device != kept.identity.device) {
    return {LinkOutcome::OtherFileSystem, ErrorFromWin32(ERROR_NOT_SAME_DEVICE), {}, kept.identity};
  }
  if (copy.identity.SameFileAs(kept.identity)) {
    return {LinkOutcome::Linked, {}, {}, kept.identity};  // already one file
  }
  // A file that is open cannot be replaced by a rename; its folders stay held.
  target.file = {};

  const std::wstring temporary = LinkUnderTemporaryName(keptCopy.path, target.folder);
  if (temporary.empty()) return {LinkOutcome::SystemRefused, LastError(), {}, kept.identity};
  FileIdentity keptNow;
  if (!IsKeptFile(temporary, kept.identity, keptNow)) {
    ::DeleteFileW(temporary.c_str());
    return {LinkOutcome::KeptChanged, {}, {}, kept.identity};
  }
  if (!::MoveFileExW(temporary.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const std::error_code error = LastError();
    ::DeleteFileW(temporary.c_str());
    return {LinkOutcome::SystemRefused, error, {}, kept.identity};
  }
  // The rename moved the change time once more: the kept copy's identity is read where it now
  // stands, should nobody have swapped it meanwhile.
  FileIdentity renamed;
  if (IsKeptFile(target.path, kept.identity, renamed)) keptNow = renamed;
  return {LinkOutcome::Linked, {}, {}, keptNow};
}

}  // namespace corvane::platform
