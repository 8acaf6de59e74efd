/*
 * Builds the text pieces that every exporter shares: UTC timestamps, JSON strings, percent-encoded
 * bytes and CSV fields. The Append functions add to the caller's string in place, so an exporter
 * can build a whole group in one buffer. AppendJsonText falls back to Base64 for bytes that are
 * not valid UTF-8, and the hex helper serves both the JSON and the percent escapes.
 */
#include "engine/export/export_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engine/platform/unicode_text.h"

namespace corvane {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The high nibble goes first, so 0x1F becomes "1F".
void AppendHexByte(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// Standard Base64 with '=' padding: each step packs up to three bytes into 24 bits, and zeros
// stand in for bytes past the end.
std::string Base64(std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every three input bytes, or the part left at the end, give four characters; four bytes reserve
  // eight.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = k < taken ? static_cast<unsigned char>(bytes[i + k]) : 0u;
      chunk = (chunk << 8) | byte;
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // With `taken` bytes in the chunk, taken+1 characters carry data and the rest are '='. A
      // last single byte 0x41 gives chunk 0x410000, then 'Q', 'Q', "==".
      out += k <= taken ? kAlphabet[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

}  // namespace

// A UTC file time as 2024-03-07T13:05:09.123456789Z.
std::string IsoUtc(FileTime time) {
  using namespace std::chrono;
  // floor rounds a time before 1970 down to the day before, so the time since midnight always
  // stays within 0 to 86399 seconds.
  const sys_seconds instant{seconds(time.seconds)};
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{instant - day};
  std::array<char, 64> text{};
  // The fixed widths zero-pad every field, and the nanoseconds always take nine digits.
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02lld.%09dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()), time.nanoseconds);
  return text.data();
}

// A JSON string for valid UTF-8; other bytes go as {"bytes_base64":"..."} so that they come back
// exactly, which no replacement character would allow.
void AppendJsonText(std::string& out, std::string_view text) {
  // Here the value is an object instead of a string, so a reader must accept either form in this
  // place.
  if (!platform::IsValidUtf8(text)) {
    out += R"({"bytes_base64":")" + Base64(text) + "\"}";
    return;
  }
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          AppendHexByte(out, byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Every byte outside printable ASCII, and '%' itself, as %XX.
std::string PercentEncoded(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // '%' is escaped so a decoder can tell a literal percent sign from an escape: "100%" becomes
    // "100%25", and byte 0xE9 becomes "%E9".
    if (byte < 0x20 || byte > 0x7E || c == '%') {
      out += '%';
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

void AppendCsvField(std::string& out, std::string_view field) {
  // A field without a comma, quote, CR or LF goes out unquoted.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // Each quote inside the field is doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace corvane
