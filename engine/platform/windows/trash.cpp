#include "engine/platform/trash.h"

#include <objbase.h>
#include <shellapi.h>

#include "engine/platform/windows/removal_checked_copy.h"
#include "engine/platform/windows/removal_recycle_sink.h"
#include "engine/platform/windows/system_error.h"
#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

using removal::ComOwner;

TrashResult FromCheck(const CopyCheck& check) {
  switch (check.state) {
    case CopyState::AsScanned:
      return {};
    case CopyState::Changed:
      return {TrashOutcome::Changed, {}, {}};
    case CopyState::NotPlainFile:
      return {TrashOutcome::NotPlainFile, {}, {}};
    case CopyState::SystemError:
      break;
  }
  return {TrashOutcome::SystemRefused, check.error, {}};
}

// The system's own error inside a result of COM, or the result itself.
std::error_code FromResult(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
    return ErrorFromWin32(static_cast<unsigned long>(HRESULT_CODE(result)));
  }
  return ErrorFromWin32(static_cast<unsigned long>(result));
}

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

// The shell does not parse the `\\?\` form.
std::wstring ShellPathOf(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

// A file operation that sends files to the Recycle Bin and never deletes them for good.
ComOwner<IFileOperation> RecyclingOperation(HRESULT& result) {
  IFileOperation* created = nullptr;
  result = ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&created));
  if (FAILED(result)) return nullptr;
  ComOwner<IFileOperation> operation(created);
  result = operation->SetOperationFlags(FOF_NO_UI | FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE |
                                        FOFX_EARLYFAILURE);
  if (FAILED(result)) return nullptr;
  return operation;
}

}  // namespace

// The Recycle Bin needs nothing found in advance.
class Trash::Places {};

Trash::Trash() : places_(std::make_unique<Places>()) {}
// The folder of the freedesktop.org home trash means nothing on Windows.
Trash::Trash(std::string) : Trash() {}
Trash::~Trash() = default;

TrashResult Trash::MoveToTrash(const std::string& folder, const std::string& name,
                               const FileIdentity& expected) {
  // Held, shared for reading and for the shell's move only: nobody writes the copy until it is
  // in the bin, and its folders cannot be swapped.
  removal::CheckedCopy copy;
  const CopyCheck check = removal::OpenCheckedCopy(folder, name, expected, 0,
                                                   FILE_SHARE_READ | FILE_SHARE_DELETE, copy);
  if (check.state != CopyState::AsScanned) return FromCheck(check);

  const ComApartment apartment;
  if (!apartment.IsUsable()) return {TrashOutcome::NoTrash, FromResult(apartment.Result()), {}};
  HRESULT result = S_OK;
  const ComOwner<IFileOperation> operation = RecyclingOperation(result);
  if (!operation) return {TrashOutcome::NoTrash, FromResult(result), {}};

  IShellItem* parsed = nullptr;
  result =
      ::SHCreateItemFromParsingName(ShellPathOf(copy.path).c_str(), nullptr, IID_PPV_ARGS(&parsed));
  if (FAILED(result)) return {TrashOutcome::SystemRefused, FromResult(result), {}};
  const ComOwner<IShellItem> item(parsed);
  removal::RecycleSink sink;
  result = operation->DeleteItem(item.get(), &sink);
  if (SUCCEEDED(result)) result = operation->PerformOperations();

  if (sink.WouldDeleteForGood()) {
    return {TrashOutcome::NoTrash, ErrorFromWin32(ERROR_NOT_SUPPORTED), {}};
  }
  if (sink.Recycled()) {
    return {TrashOutcome::Trashed, {}, ToWtf8(sink.RecycledAs())};
  }
  return {
      TrashOutcome::SystemRefused, FromResult(FAILED(result) ? result : sink.DeleteResult()), {}};
}

}  // namespace corvane::platform
