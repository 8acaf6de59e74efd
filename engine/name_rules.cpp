/*
 * Puts file names into one case: pure ASCII is lowered byte by byte, anything else gets full
 * Unicode case folding through ICU, falling back to ASCII lowering when the bytes are not valid
 * UTF-8; the other helpers lower, compare and take extensions.
 */
#include "engine/name_rules.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace corvane {
namespace {

char LowerAsciiChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void LowerAsciiInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  std::transform(text.begin(), text.end(), out.begin(), LowerAsciiChar);
}

// Full Unicode case folding through UTF-16; false when the bytes are not valid UTF-8.
bool FoldUtf8(std::string_view name, std::string& out) {
  // Kept per thread and reused, so repeated calls grow them only for a longer name and no two
  // threads share them.
  thread_local std::vector<UChar> utf16;
  thread_local std::vector<UChar> folded;
  const auto length = static_cast<int32_t>(name.size());
  utf16.resize(name.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  int32_t utf16Length = 0;
  u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length, name.data(), length,
                &status);
  if (U_FAILURE(status)) {
    return false;
  }
  // Leaves room for each UTF-16 unit to fold into three, plus one.
  folded.resize(static_cast<std::size_t>(utf16Length) * 3 + 1);
  status = U_ZERO_ERROR;
  const int32_t foldedLength =
      u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), utf16.data(), utf16Length,
                    U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) {
    return false;
  }
  // Each UTF-16 unit becomes at most three UTF-8 bytes, so this bound holds.
  out.resize(static_cast<std::size_t>(foldedLength) * 3 + 1);
  status = U_ZERO_ERROR;
  int32_t utf8Length = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &utf8Length, folded.data(),
              foldedLength, &status);
  if (U_FAILURE(status)) {
    return false;
  }
  out.resize(static_cast<std::size_t>(utf8Length));
  return true;
}

}  // namespace

void FoldName(std::string_view name, std::string& out) {
  // For invalid UTF-8, only the ASCII letters are lowered and every other byte passes through
  // unchanged.
  if (IsAscii(name) || !FoldUtf8(name, out)) {
    LowerAsciiInto(name, out);
  }
}

std::string FoldName(std::string_view name) {
  std::string out;
  FoldName(name, out);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out;
  LowerAsciiInto(text, out);
  return out;
}

// Only `text` is lowered, so `lower` must already be lowercase: "JPG" matches "jpg" but not "JPG".
bool EqualsLowerAscii(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) { return LowerAsciiChar(a) == b; });
}

// Keeps the dot: "a.tar.gz" gives ".gz", "photo." gives ".", and a name with no dot gives an empty
// view.
std::string_view ExtensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

}  // namespace corvane
