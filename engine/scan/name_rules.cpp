/*
 * Builds the key under which names compare equal and the lowercase forms used for extension
 * checks, with byte-wise ASCII folding as the fallback, and cuts names at their last dot.
 */
#include "engine/scan/name_rules.h"

#include <algorithm>

#include "engine/platform/unicode_text.h"

namespace corvane {
namespace {

// Only bytes A to Z move; bytes of 0x80 and above pass through unchanged, so multibyte UTF-8
// sequences are never altered.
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

}  // namespace

void FoldName(std::string_view name, std::string& out) {
  // ASCII names skip the platform call; when FoldNameCase returns false, LowerAsciiInto resizes
  // and rewrites every byte of out, so nothing it left behind survives.
  if (IsAscii(name) || !platform::FoldNameCase(name, out)) {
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

// Only text is folded, so lower must already be lowercase: ".EXE" matches ".exe", but ".exe" never
// matches ".EXE".
bool EqualsLowerAscii(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) { return LowerAsciiChar(a) == b; });
}

// For "a.tar.gz" this gives ".gz", for ".bashrc" the whole name, and for "README" an empty view.
std::string_view ExtensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

}  // namespace corvane
