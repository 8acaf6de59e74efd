#include "ui/content/byte_glyphs.h"

#include <array>

namespace corvane {
namespace {

constexpr char16_t kNoGlyph = u'.';

// 0x80 to 0x9F, where Windows-1252 departs from Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High{
    u'\u20AC', kNoGlyph,  u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', kNoGlyph,  u'\u017D', kNoGlyph,
    kNoGlyph,  u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', kNoGlyph,  u'\u017E', u'\u0178',
};

}  // namespace

QChar ByteGlyph(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return QChar(kNoGlyph);
  if (byte >= 0x80 && byte <= 0x9F) return QChar(kWindows1252High[byte - 0x80]);
  return QChar(static_cast<char16_t>(byte));  // ASCII and the Latin-1 upper half
}

}  // namespace corvane
