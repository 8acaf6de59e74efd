/*
 * With plainBytes the bare count, e.g. 1024; otherwise readable plus exact bytes.
 */
#include "cli/summary_size.h"

#include "engine/export/readable_size.h"

namespace corvane::cli {

std::string SummarySize(std::int64_t bytes, bool plainBytes) {
  return plainBytes ? std::to_string(bytes) : ReadableSizeWithBytes(bytes);
}

}  // namespace corvane::cli
