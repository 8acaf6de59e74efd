/*
 * Records what one delete did. PreDeleteItem aborts any delete that would not go to the bin, and
 * PostDeleteItem keeps the delete's result and the bin item's parsing name for the caller to read
 * afterwards.
 */
#include "engine/platform/windows/removal_recycle_sink.h"

namespace corvane::platform::removal {

HRESULT RecycleSink::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  // Only IUnknown and the sink interface are answered; otherwise the out pointer is nulled.
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IFileOperationProgressSink)) {
    *object = static_cast<IFileOperationProgressSink*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT RecycleSink::PreDeleteItem(DWORD flags, IShellItem*) {
  // Without this flag the shell is about to delete the file for good: the bin cannot take it.
  if ((flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) == 0) {
    wouldDeleteForGood_ = true;
    return E_ABORT;
  }
  return S_OK;
}

HRESULT RecycleSink::PostDeleteItem(DWORD, IShellItem*, HRESULT result, IShellItem* created) {
  deleteResult_ = result;
  recycled_ = SUCCEEDED(result) && created != nullptr;
  if (recycled_) {
    PWSTR name = nullptr;
    // The name stays empty when the bin item gives none.
    if (SUCCEEDED(created->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name))) {
      recycledAs_ = name;
      ::CoTaskMemFree(name);
    }
  }
  return S_OK;
}

}  // namespace corvane::platform::removal
