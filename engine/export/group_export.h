#pragma once

// The groups as text for other programs: the fdupes lines, one JSON document, CSV rows or
// NUL-ended paths. corvane-scan writes them to its output, the window to a file.

#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/index/duplicate_index.h"

namespace corvane {

enum class GroupFormat { Fdupes, Json, Csv, Null };

// fdupes, json, csv or null; nothing when it is none of them.
std::optional<GroupFormat> ParseGroupFormat(std::string_view text);

// Takes the text piece by piece, in order.
using GroupTextSink = std::function<void(std::string_view text)>;

// Writes the groups in the order in which they were found, one group at a time.
void WriteGroups(const DuplicateIndex& groups, GroupFormat format, const GroupTextSink& write);
void WriteGroups(const DuplicateIndex& groups, GroupFormat format, std::FILE* out);

}  // namespace corvane
