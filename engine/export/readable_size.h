#pragma once

// Sizes as people read them, the way the desktop's file managers write them: decimal units
// (1 kB = 1000 bytes) with one decimal. The window and corvane-scan both say sizes this way.

#include <cstdint>
#include <string>

namespace corvane {

// "740.5 MB"; below a kilobyte the bytes themselves ("1 byte", "999 bytes").
std::string ReadableSize(std::int64_t bytes);

// The exact count with its thousands apart: "776,497,230 bytes", "1 byte".
std::string ExactBytes(std::int64_t bytes);

// "740.5 MB (776,497,230 bytes)": readable, and exact where a sentence is trusted to the byte.
// Below a kilobyte the bytes alone, as the readable form is exact already.
std::string ReadableSizeWithBytes(std::int64_t bytes);

// The same for a sentence that gives it in parentheses already: "776.5 MB, 776,497,230 bytes".
std::string ReadableSizeAndBytes(std::int64_t bytes);

}  // namespace corvane
