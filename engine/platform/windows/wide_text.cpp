/*
 * Converts between UTF-16 and WTF-8 by hand. AppendWtf8 joins each valid surrogate pair into one
 * code point and encodes a lone surrogate as it stands, so any Windows name can be written.
 * FromWtf8 decodes the bytes with DecodeAt and writes UTF-16 with AppendUtf16. A lone surrogate's
 * three bytes decode back to the same unit, and each malformed sequence becomes U+FFFD, costing
 * one byte.
 */
#include "engine/platform/windows/wide_text.h"

#include <cstdint>

namespace corvane::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendCodePoint(char32_t point, std::string& out) {
  // Example: U+00E9 has 233 >> 6 = 3 and 233 & 0x3F = 0x29, so it is written as C3 A9.
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

void AppendUtf16(char32_t point, std::wstring& out) {
  if (point < 0x10000) {
    out += static_cast<wchar_t>(point);
  } else {
    // Example: U+1F600 less 0x10000 is 0xF600, which gives D83D from its top 10 bits and DE00 from
    // its low 10.
    point -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (point >> 10));
    out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
  }
}

// The code point that starts at `at`, or nothing (0 bytes used) when the bytes there are not
// WTF-8: a stray continuation byte, a cut sequence, an overlong form or a value past U+10FFFF.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& used) {
  const auto lead = static_cast<unsigned char>(text[at]);
  used = 0;
  // A replacement returns with `used` still 0, which tells FromWtf8 to step one byte.
  if (lead < 0x80) {
    used = 1;
    return lead;
  }
  std::size_t length = 0;
  char32_t point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, smallest = 0x10000;
  } else {
    // A stray continuation byte or a lead above F7 starts nothing.
    return kReplacement;
  }
  // A sequence cut off by the end of the text is replaced, and its remaining bytes are read one at
  // a time after it.
  if (at + length > text.size()) return kReplacement;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // Example: E2 41 fails here, and the 41 is then read on its own as "A".
    if ((next & 0xC0) != 0x80) return kReplacement;
    point = (point << 6) | (next & 0x3F);
  }
  // Overlong forms, such as C0 80 for U+0000, fall below `smallest`.
  if (point < smallest || point > 0x10FFFF) return kReplacement;
  used = length;
  return point;
}

}  // namespace

void AppendWtf8(std::wstring_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps every unit in 0 to 0xFFFF.
    char32_t unit = static_cast<std::uint16_t>(text[i]);
    // Only a lead followed by a trail is joined; either one alone is encoded as its own three-byte
    // point.
    if (IsLeadSurrogate(unit) && i + 1 < text.size() &&
        IsTrailSurrogate(static_cast<std::uint16_t>(text[i + 1]))) {
      const char32_t trail = static_cast<std::uint16_t>(text[++i]);
      unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
    }
    AppendCodePoint(unit, out);
  }
}

std::string ToWtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  AppendWtf8(text, out);
  return out;
}

std::wstring FromWtf8(std::string_view text) {
  std::wstring out;
  // A UTF-16 text never has more units than the WTF-8 text has bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t used = 0;
    const char32_t point = DecodeAt(text, i, used);
    AppendUtf16(point, out);
    i += used == 0 ? 1 : used;
  }
  return out;
}

}  // namespace corvane::platform
