#pragma once

// What the engine needs to know of Unicode text, from the system's own library: ICU on Linux,
// the Win32 national-language calls on Windows.

#include <string>
#include <string_view>

namespace corvane::platform {

// The key under which the system counts two names as the same, letter case aside; false when
// `name` is not text the system can read (on Linux: not valid UTF-8). ASCII letters come out in
// lower case, so that a name of plain ASCII has the same key as from a lower-casing loop.
bool FoldNameCase(std::string_view name, std::string& out);

// Whether `bytes` are well-formed UTF-8: no stray, overlong or surrogate sequences.
bool IsValidUtf8(std::string_view bytes);

}  // namespace corvane::platform
