#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The key under which two file names count as the same name: the system's case folding for names
// it can read (a plain loop for ASCII ones), ASCII letters folded for any other bytes.
// `out` is reused so that the hot path does not allocate.
void FoldName(std::string_view name, std::string& out);
std::string FoldName(std::string_view name);

// Maps only A to Z to a to z; every other byte stays as it is.
std::string LowerAscii(std::string_view text);
bool EqualsLowerAscii(std::string_view text, std::string_view lower);

// From the last dot to the end, the dot included; empty when the name holds no dot.
std::string_view ExtensionOf(std::string_view name);

}  // namespace corvane
