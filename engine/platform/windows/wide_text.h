#pragma once

// Names as Windows hands them out, UTF-16, and as the engine keeps them, UTF-8. A name holding a
// surrogate without its partner is kept as WTF-8 (the surrogate encoded on its own in three
// bytes), so that every name the system can hold comes back unchanged.

#include <string>
#include <string_view>

namespace corvane::platform {

std::string ToWtf8(std::wstring_view text);
void AppendWtf8(std::wstring_view text, std::string& out);

// Bytes that are not WTF-8 each become U+FFFD, as no name the system gave can hold them.
std::wstring FromWtf8(std::string_view text);

}  // namespace corvane::platform
