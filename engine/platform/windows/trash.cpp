#include "engine/platform/trash.h"

#include <objbase.h>

#include "engine/platform/check_result.h"
#include "engine/platform/deletion.h"
#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_file_operation.h"
#include "engine/platform/windows/removal_shell_recycle.h"
#include "engine/platform/windows/system_error.h"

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

// The folders are held for one copy at a time; `open` has nothing to keep on Windows.
TrashResult Trash::MoveToTrash(const ScannedCopy& target, const ScannedCopy& kept,
                               OpenFolders* open) {
  // Held, shared for reading and for the shell's move only: nobody writes the copy until it is
  // in the bin, and its folders cannot be swapped.
  removal::CheckedCopy copy;
  const CopyCheck check = removal::OpenCheckedCopy(target.folder, target.name, target.identity, 0,
                                                   FILE_SHARE_READ | FILE_SHARE_DELETE, copy);
  if (check.state != CopyState::AsScanned) return ResultOfCheck<TrashResult>(check);
  const CopyCheck keptCheck = CheckCopy(kept.folder, kept.name, kept.identity, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return {TrashOutcome::KeptChanged, keptCheck.error, {}, {}};
  }

  const ComApartment apartment;
  if (!apartment.IsUsable()) {
    return {TrashOutcome::NoTrash,
            ErrorFromWin32(static_cast<unsigned long>(apartment.Result())),
            {},
            {}};
  }
  TrashResult result;
  if (removal::RecycleWithFileOperation(copy.path, result)) return result;
  return removal::RecycleWithShellCall(copy);
}

}  // namespace corvane::platform
