#include "engine/platform/unicode_text.h"

#include <windows.h>

#include <string>

#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {

// Windows counts two names the same when their upper-case forms are (CompareStringOrdinal with
// ignore case); the key is that form, with A to Z then lowered, which keeps it one-to-one and
// agrees with the lower-casing loop the engine uses for ASCII names.
bool FoldNameCase(std::string_view name, std::string& out) {
  const std::wstring wide = FromWtf8(name);
  std::wstring upper(wide.size(), L'\0');
  if (!wide.empty()) {
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                       static_cast<int>(wide.size()), upper.data(),
                                       static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (length <= 0) return false;
    upper.resize(static_cast<std::size_t>(length));
  }
  for (wchar_t& c : upper) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  out.clear();
  AppendWtf8(upper, out);
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > 0x7FFFFFFF) return false;
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace corvane::platform
