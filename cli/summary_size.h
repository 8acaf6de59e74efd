#pragma once

#include <cstdint>
#include <string>

namespace corvane::cli {

// A size as corvane-scan's questions and summary lines give it: readable and exact
// ("776.5 MB (776,497,230 bytes)"), or with --bytes the plain count that scripts read.
std::string SummarySize(std::int64_t bytes, bool plainBytes);

}  // namespace corvane::cli
