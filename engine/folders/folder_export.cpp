/*
 * Turns the folder copy sets into text in one of four formats and passes each piece to the
 * caller's sink. WriteFolderSets writes the format's opening (the JSON array start or the CSV
 * header), then one string per set from SetText, then the JSON closing. Sets are numbered from 1
 * in the order given. JSON uses the number only to decide whether a comma goes before the set; CSV
 * writes it in every row.
 */
#include "engine/folders/folder_export.h"

#include <string>

#include "engine/export/export_text.h"
#include "engine/platform/unicode_text.h"

namespace corvane {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string JsonSet(const FolderCopySet& set, std::size_t number) {
  // The first set starts on its own line after "[", and each later set starts with a comma, so the
  // array never gets a trailing comma.
  std::string out = number == 1 ? "\n" : ",\n";
  out += R"({"files":)" + std::to_string(set.Files());
  out += R"(,"bytes":)" + std::to_string(set.Bytes());
  out += R"(,"sameNames":)";
  out += Bool(set.sameNames);
  out += R"(,"folders":[)";
  for (std::size_t i = 0; i < set.folders.size(); ++i) {
    const CopyFolder& folder = set.folders[i];
    out += i == 0 ? R"({"path":)" : R"(,{"path":)";
    AppendJsonText(out, folder.path);
    out += R"(,"files":)" + std::to_string(folder.files);
    out += R"(,"bytes":)" + std::to_string(folder.bytes);
    out += R"(,"modified":")" + IsoUtc(folder.modified) + R"(","holdsLeftOut":)";
    out += Bool(folder.holdsLeftOut);
    out += '}';
  }
  out += "]}";
  return out;
}

std::string CsvSet(const FolderCopySet& set, std::size_t number) {
  std::string out;
  for (const CopyFolder& folder : set.folders) {
    // A path that is not valid UTF-8 is written percent-encoded, and the row's last column names
    // the encoding so a reader can get the raw bytes back.
    const bool text = platform::IsValidUtf8(folder.path);
    out += std::to_string(number) + ',';
    AppendCsvField(out, text ? folder.path : PercentEncoded(folder.path));
    out += ',' + std::to_string(folder.files) + ',' + std::to_string(folder.bytes) + ',';
    // sameNames belongs to the set, but it is repeated on each folder's row.
    out += IsoUtc(folder.modified) + ',' + Bool(set.sameNames) + ',' + Bool(folder.holdsLeftOut);
    out += text ? ",utf-8\r\n" : ",percent\r\n";
  }
  return out;
}

std::string LinesSet(const FolderCopySet& set, char end) {
  std::string out;
  for (const CopyFolder& folder : set.folders) {
    out += folder.path;
    out += end;
  }
  // A second terminator after the last path ends the set: an empty line for fdupes, a double NUL
  // for null.
  out += end;
  return out;
}

std::string SetText(const FolderCopySet& set, std::size_t number, GroupFormat format) {
  switch (format) {
    case GroupFormat::Json:
      return JsonSet(set, number);
    case GroupFormat::Csv:
      return CsvSet(set, number);
    case GroupFormat::Null:
      return LinesSet(set, '\0');
    case GroupFormat::Fdupes:
      break;
  }
  // Fdupes breaks out of the switch, as does any value outside the enum, so both get newline-ended
  // lines.
  return LinesSet(set, '\n');
}

}  // namespace

void WriteFolderSets(const std::vector<FolderCopySet>& sets, GroupFormat format,
                     const GroupTextSink& write) {
  if (format == GroupFormat::Json) write(R"({"sets":[)");
  if (format == GroupFormat::Csv) {
    write("set,path,files,bytes,modified,same_names,holds_left_out,encoding\r\n");
  }
  std::size_t number = 0;
  for (const FolderCopySet& set : sets) write(SetText(set, ++number, format));
  if (format == GroupFormat::Json) write("\n]}\n");
}

}  // namespace corvane
