#pragma once

// How corvane-scan writes the groups it found: the fdupes lines, one JSON document, CSV rows or
// NUL-ended paths.

#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/duplicate_index.h"

namespace corvane::cli {

enum class OutputFormat { Fdupes, Json, Csv, Null };

// fdupes, json, csv or null; nothing when it is none of them.
std::optional<OutputFormat> ParseOutputFormat(std::string_view text);

// Writes the groups in the order in which they were found, one group at a time.
void WriteGroups(const DuplicateIndex& groups, OutputFormat format, std::FILE* out);

}  // namespace corvane::cli
