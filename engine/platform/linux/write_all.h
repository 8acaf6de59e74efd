#pragma once

#include <string>

namespace corvane::platform {

// Writes the whole text, going on after a short write or a signal; false with errno set.
bool WriteAll(int descriptor, const std::string& text);

}  // namespace corvane::platform
