#pragma once

#include <string>
#include <string_view>

namespace corvane {

// A string of the program's own version information, looked up by key (ProductName,
// FileVersion, LegalCopyright, Website, ...). A key the program does not carry gives "".
std::string VersionString(std::string_view key);

}  // namespace corvane
