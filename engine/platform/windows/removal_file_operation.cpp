/*
 * Recycles one path through the shell's IFileOperation. RecyclingOperation builds an operation
 * that recycles silently, the path is parsed into a shell item, and its deletion is queued with a
 * RecycleSink attached and then performed. The sink's record then separates a recycled file, a
 * refused one and one the shell would have deleted for good.
 */
#include "engine/platform/windows/removal_file_operation.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shobjidl.h>

#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_recycle_sink.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform::removal {
namespace {

// The system's own error inside a result of COM, or the result itself.
std::error_code FromResult(HRESULT result) {
  // A Win32 code wrapped as a result keeps only its low 16 bits: E_ACCESSDENIED, for example,
  // gives ERROR_ACCESS_DENIED and so EACCES.
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
    return ErrorFromWin32(static_cast<unsigned long>(HRESULT_CODE(result)));
  }
  // Any other result passes whole, as a win32-category code.
  return ErrorFromWin32(static_cast<unsigned long>(result));
}

// A file operation that sends files to the Recycle Bin and asks nothing.
ComOwner<IFileOperation> RecyclingOperation(HRESULT& result) {
  IFileOperation* created = nullptr;
  result = ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&created));
  if (FAILED(result)) return nullptr;
  ComOwner<IFileOperation> operation(created);
  // Recycle instead of delete, show nothing, and stop at the first failure.
  result = operation->SetOperationFlags(FOF_NO_UI | FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE |
                                        FOFX_EARLYFAILURE);
  if (FAILED(result)) return nullptr;
  return operation;
}

}  // namespace

bool RecycleWithFileOperation(const std::wstring& path, TrashResult& result) {
  HRESULT outcome = S_OK;
  const ComOwner<IFileOperation> operation = RecyclingOperation(outcome);
  // With no operation object the caller falls back to another way, so false.
  if (!operation) {
    result = {TrashOutcome::NoTrash, FromResult(outcome), {}, {}};
    return false;
  }
  IShellItem* parsed = nullptr;
  outcome =
      ::SHCreateItemFromParsingName(ShellPathOf(path).c_str(), nullptr, IID_PPV_ARGS(&parsed));
  // A path the shell cannot parse was still tried, so true.
  if (FAILED(outcome)) {
    result = {TrashOutcome::SystemRefused, FromResult(outcome), {}, {}};
    return true;
  }
  const ComOwner<IShellItem> item(parsed);
  RecycleSink sink;
  outcome = operation->DeleteItem(item.get(), &sink);
  // E_NOTIMPL from DeleteItem counts as no working file operation, so the caller falls back here
  // too.
  if (outcome == E_NOTIMPL) {
    result = {TrashOutcome::NoTrash, FromResult(outcome), {}, {}};
    return false;
  }
  if (SUCCEEDED(outcome)) outcome = operation->PerformOperations();

  // A delete the sink aborted as permanent outranks any failure of PerformOperations. With neither
  // abort nor recycle, a failure of PerformOperations wins over the sink's result, which stays
  // E_FAIL when no delete was reported.
  if (sink.WouldDeleteForGood()) {
    result = {TrashOutcome::NoTrash, ErrorFromWin32(ERROR_NOT_SUPPORTED), {}, {}};
  } else if (sink.Recycled()) {
    result = {TrashOutcome::Trashed, {}, ToWtf8(sink.RecycledAs()), {}};
  } else {
    result = {TrashOutcome::SystemRefused,
              FromResult(FAILED(outcome) ? outcome : sink.DeleteResult()),
              {},
              {}};
  }
  return true;
}

}  // namespace corvane::platform::removal
