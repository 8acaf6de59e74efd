/*
 * Turns the duplicate index into text in one of four formats and hands it to a sink, one group at
 * a time. WriteGroups writes any header, then each group's text from GroupText, numbered from 1 in
 * index order, then any closing. JSON stays one document across many sink calls because each group
 * starts with its own separator, so the sink must take the pieces in order. The FILE overload only
 * wraps fwrite in such a sink.
 */
#include "engine/export/group_export.h"

#include <string>

#include "engine/export/export_text.h"
#include "engine/platform/unicode_text.h"

namespace corvane {

namespace {

std::string JsonGroup(const DuplicateGroup& group, std::size_t number) {
  // Group 1 opens with a bare newline and later groups with ",\n", so the array never ends in a
  // trailing comma.
  std::string out = number == 1 ? "\n" : ",\n";
  out += R"({"name":)";
  AppendJsonText(out, group.FileName());
  out += R"(,"size":)" + std::to_string(group.Size());
  out += R"(,"created":")" + IsoUtc(group.CreatedUtc()) + R"(","copies":[)";
  for (std::size_t i = 0; i < group.LocationCount(); ++i) {
    out += i == 0 ? R"({"path":)" : R"(,{"path":)";
    AppendJsonText(out, group.FullPath(i));
    // A copy's name is written only where it differs byte for byte from the group's name, as names
    // that differ only in letter case share a group.
    if (group.CopyName(i) != group.FileName()) {
      out += R"(,"name":)";
      AppendJsonText(out, group.CopyName(i));
    }
    out += R"(,"modified":")" + IsoUtc(group.LocationAt(i).modified) + R"("})";
  }
  out += "]}";
  return out;
}

// One row per copy, with the copy's own name and modification time; a row whose name or path is
// not valid UTF-8 percent-encodes both.
std::string CsvGroup(const DuplicateGroup& group, std::size_t number) {
  std::string out;
  // The creation time belongs to the group and is the same on all of its rows, so it is formatted
  // once.
  const std::string created = IsoUtc(group.CreatedUtc());
  for (std::size_t i = 0; i < group.LocationCount(); ++i) {
    const std::string path = group.FullPath(i);
    const std::string_view name = group.CopyName(i);
    // One flag covers both name and path, so the encoding column describes the whole row.
    const bool text = platform::IsValidUtf8(name) && platform::IsValidUtf8(path);
    out += std::to_string(number) + ',';
    AppendCsvField(out, text ? std::string(name) : PercentEncoded(name));
    out += ',' + std::to_string(group.Size()) + ',';
    AppendCsvField(out, text ? path : PercentEncoded(path));
    // The columns follow the header that WriteGroups writes: group, name, size, path, created,
    // encoding, modified.
    out += ',' + created + (text ? ",utf-8," : ",percent,");
    out += IsoUtc(group.LocationAt(i).modified) + "\r\n";
  }
  return out;
}

std::string LinesGroup(const DuplicateGroup& group, char end) {
  std::string out;
  for (std::size_t i = 0; i < group.LocationCount(); ++i) {
    out += group.FullPath(i);
    out += end;
  }
  // One more end character after the last path leaves an empty line, or a lone NUL, between
  // groups.
  out += end;
  return out;
}

std::string GroupText(const DuplicateGroup& group, std::size_t number, GroupFormat format) {
  switch (format) {
    case GroupFormat::Json:
      return JsonGroup(group, number);
    case GroupFormat::Csv:
      return CsvGroup(group, number);
    case GroupFormat::Null:
      return LinesGroup(group, '\0');
    case GroupFormat::Fdupes:
      // Fdupes reaches the newline-ended lines after the switch.
      break;
  }
  return LinesGroup(group, '\n');
}

}  // namespace

// Names match exactly and in lower case only, so "JSON" yields nothing.
std::optional<GroupFormat> ParseGroupFormat(std::string_view text) {
  if (text == "fdupes") return GroupFormat::Fdupes;
  if (text == "json") return GroupFormat::Json;
  if (text == "csv") return GroupFormat::Csv;
  if (text == "null") return GroupFormat::Null;
  return std::nullopt;
}

void WriteGroups(const DuplicateIndex& groups, GroupFormat format, const GroupTextSink& write) {
  // With no groups, JSON still gives a complete document, {"groups":[ followed by \n]}\n, and CSV
  // gives only its header row.
  if (format == GroupFormat::Json) write(R"({"groups":[)");
  if (format == GroupFormat::Csv) write("group,name,size,path,created,encoding,modified\r\n");
  std::size_t number = 0;
  for (const DuplicateGroup& group : groups) {
    write(GroupText(group, ++number, format));
  }
  if (format == GroupFormat::Json) write("\n]}\n");
}

void WriteGroups(const DuplicateIndex& groups, GroupFormat format, std::FILE* out) {
  WriteGroups(groups, format,
              [out](std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); });
}

}  // namespace corvane
