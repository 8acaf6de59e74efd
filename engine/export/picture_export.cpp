/*
 * Writes groups of similar pictures in the same four formats as the duplicate groups, through the
 * same kind of sink. WritePictureGroups writes any header, then each group numbered from 1, then
 * any closing, and GroupText picks the shape for each group. Every picture carries its path, size,
 * dimensions, format name, likeness percentage and modification time, as stored in the group.
 */
#include "engine/export/picture_export.h"

#include <string>

#include "engine/export/export_text.h"
#include "engine/platform/unicode_text.h"

namespace corvane {
namespace {

std::string JsonPicture(const SimilarPicture& picture, bool first) {
  // The first picture of a group starts without a comma, the rest with one.
  std::string out = first ? R"({"path":)" : R"(,{"path":)";
  AppendJsonText(out, picture.FullPath());
  out += R"(,"size":)" + std::to_string(picture.identity.size);
  out += R"(,"width":)" + std::to_string(picture.width);
  out += R"(,"height":)" + std::to_string(picture.height);
  out += R"(,"format":)";
  AppendJsonText(out, picture.format);
  out += R"(,"likeness":)" + std::to_string(picture.likenessPercent);
  out += R"(,"modified":")" + IsoUtc(picture.identity.modified) + R"("})";
  return out;
}

std::string JsonGroup(const SimilarPictureGroup& group, std::size_t number) {
  // Later groups begin with ",\n" so that the outer array has no trailing comma.
  std::string out = number == 1 ? "\n" : ",\n";
  out += R"({"pictures":[)";
  for (std::size_t i = 0; i < group.pictures.size(); ++i) {
    out += JsonPicture(group.pictures[i], i == 0);
  }
  out += "]}";
  return out;
}

// One row per picture; a row whose path is not valid UTF-8 percent-encodes it.
std::string CsvGroup(const SimilarPictureGroup& group, std::size_t number) {
  std::string out;
  for (const SimilarPicture& picture : group.pictures) {
    const std::string path = picture.FullPath();
    // Only the path is checked for UTF-8; the format name is written as it is, quoted only where
    // CSV needs it.
    const bool text = platform::IsValidUtf8(path);
    out += std::to_string(number) + ',';
    // A path holding a comma or a quote is quoted by AppendCsvField after any percent-encoding.
    AppendCsvField(out, text ? path : PercentEncoded(path));
    out += ',' + std::to_string(picture.identity.size) + ',' + std::to_string(picture.width) + ',' +
           std::to_string(picture.height) + ',';
    AppendCsvField(out, picture.format);
    out += ',' + std::to_string(picture.likenessPercent) + ',' + IsoUtc(picture.identity.modified) +
           (text ? ",utf-8\r\n" : ",percent\r\n");
  }
  return out;
}

std::string LinesGroup(const SimilarPictureGroup& group, char end) {
  std::string out;
  for (const SimilarPicture& picture : group.pictures) {
    out += picture.FullPath();
    out += end;
  }
  // An extra end character separates this group from the next.
  out += end;
  return out;
}

std::string GroupText(const SimilarPictureGroup& group, std::size_t number, GroupFormat format) {
  switch (format) {
    case GroupFormat::Json:
      return JsonGroup(group, number);
    case GroupFormat::Csv:
      return CsvGroup(group, number);
    case GroupFormat::Null:
      return LinesGroup(group, '\0');
    case GroupFormat::Fdupes:
      break;
  }
  return LinesGroup(group, '\n');
}

}  // namespace

void WritePictureGroups(const std::vector<SimilarPictureGroup>& groups, GroupFormat format,
                        const GroupTextSink& write) {
  // The top-level key is "pictureGroups", not the duplicate export's "groups".
  if (format == GroupFormat::Json) write(R"({"pictureGroups":[)");
  if (format == GroupFormat::Csv) {
    write("group,path,size,width,height,format,likeness,modified,encoding\r\n");
  }
  std::size_t number = 0;
  for (const SimilarPictureGroup& group : groups) write(GroupText(group, ++number, format));
  if (format == GroupFormat::Json) write("\n]}\n");
}

}  // namespace corvane
