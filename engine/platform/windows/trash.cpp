#include "engine/platform/trash.h"

#include <objbase.h>

#include "engine/platform/check_result.h"
#include "engine/platform/deletion.h"
#include "engine/platform/path.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_file_operation.h"
#include "engine/platform/windows/removal_set_aside.h"
#include "engine/platform/windows/removal_shell_recycle.h"
#include "engine/platform/windows/removal_steps.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

// The shell's calls want COM on the calling thread, in a single-threaded apartment.
class ComApartment {
 public:
  ComApartment()
      : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // A thread that already joined another apartment can still try.
  bool IsUsable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace

// The Recycle Bin needs nothing found in advance.
class Trash::Places {};

Trash::Trash() : places_(std::make_unique<Places>()) {}
// The folder of the freedesktop.org home trash means nothing on Windows; the signature is Linux's.
Trash::Trash(std::string) : Trash() {}  // NOLINT(performance-unnecessary-value-param)
Trash::~Trash() = default;

namespace {

// The copy set aside goes back to its name; the result says why.
TrashResult Restore(removal::CheckedCopy& checked, const ScannedCopy& copy, TrashResult result) {
  if (!removal::PutBack(checked)) result.movedTo = JoinPath(copy.folder, ToWtf8(checked.asideName));
  return result;
}

// The bin's move opens the copy for deleting while sharing it for reading, as programs do, but
// perhaps not for deleting: from here the copy is held for reading, which still keeps others from
// writing it, and no longer for deleting. Changed when what stands there is not the copy held.
CopyCheck HoldForReading(removal::CheckedCopy& checked) {
  ScopedHandle reading(
      ::CreateFileW(checked.Current().c_str(), FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  NodeStatus now;
  NodeStatus held;
  if (!reading.IsOpen() || !StatHandle(reading.Get(), now) ||
      !StatHandle(checked.file.Get(), held)) {
    return {CopyState::SystemError, LastError()};
  }
  if (!now.identity.SameFileAs(held.identity)) return {CopyState::Changed, {}};
  checked.file = std::move(reading);
  return {};
}

}  // namespace

// The folders are held for one copy at a time; `open` has nothing to keep on Windows.
TrashResult Trash::MoveToTrash(const ScannedCopy& copy, const ScannedCopy& kept,
                               OpenFolders* open) {
  const ComApartment apartment;
  if (!apartment.IsUsable()) {
    return {TrashOutcome::NoTrash,
            ErrorFromWin32(static_cast<unsigned long>(apartment.Result())),
            {},
            {}};
  }
  // Held until it is in the bin, shared for reading and for the bin's move only: nobody writes
  // the copy meanwhile. The bin's move needs leave to rename it, which others then have too.
  removal::CheckedCopy checked;
  const CopyCheck check = removal::OpenCheckedCopy(copy.folder, copy.name, copy.identity, DELETE,
                                                   FILE_SHARE_READ | FILE_SHARE_DELETE, checked);
  if (check.state != CopyState::AsScanned) return ResultOfCheck<TrashResult>(check);
  removal::Reached(removal::Step::CopyChecked);
  // Set aside through the handle that was checked: Windows finds it wherever another program
  // moved it meanwhile.
  const CopyCheck aside = removal::SetAside(checked);
  if (aside.state != CopyState::AsScanned) return ResultOfCheck<TrashResult>(aside);
  removal::Reached(removal::Step::CopySetAside);
  const CopyCheck keptCheck = CheckCopy(kept.folder, kept.name, kept.identity, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return Restore(checked, copy, {TrashOutcome::KeptChanged, keptCheck.error, {}, {}});
  }
  // The bin keeps the name the file had, so the copy gets its own name back first. Should another
  // file have taken it meanwhile, that file stays, and the copy goes to the bin under its private
  // name.
  removal::PutBack(checked);

  TrashResult result;
  const CopyCheck held = HoldForReading(checked);
  if (held.state != CopyState::AsScanned) {
    result = ResultOfCheck<TrashResult>(held);
  } else if (!removal::RecycleWithFileOperation(checked.Current(), result)) {
    result = removal::RecycleWithShellCall(checked);
  }
  if (result.outcome != TrashOutcome::Trashed && !checked.asideName.empty()) {
    result.movedTo = JoinPath(copy.folder, ToWtf8(checked.asideName));
  }
  return result;
}

}  // namespace corvane::platform
