/*
 * Writes and reads the lines of the set-aside journal. RecordLine writes a record as one line of
 * fields split by single spaces: the kind letter, the id, eleven numbers, then five texts in %XX
 * form, so that no field holds a space or newline; DoneLine writes a line with "D" and an id.
 * UnfinishedRecords reads a journal's text back line by line and pairs each done line with the
 * record of the same id written before it. AppendEncoded and Decoded must agree: only uppercase
 * hex digits are written and read.
 */
#include "engine/platform/linux/aside_record.h"

#include <charconv>
#include <optional>
#include <unordered_map>

namespace corvane::platform {
namespace {

constexpr char kDone = 'D';
// A line of an earlier form, which names no folder by device and inode, is passed over.
constexpr std::size_t kRecordFields = 18;

// Bytes of 0x80 and above count as greater than a space here, so UTF-8 names stay as they are;
// spaces, control bytes, "%" and DEL are encoded.
bool KeptAsIs(unsigned char byte) { return byte > ' ' && byte != '%' && byte != 0x7F; }

void AppendEncoded(std::string& line, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsIs(byte)) {
      line += c;
    } else {
      // For example, a space (0x20) becomes "%20" and "%" itself becomes "%25".
      line += '%';
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    }
  }
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Only uppercase digits are read, as AppendEncoded writes them; a lowercase escape fails the
  // whole line.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> Decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // A "%" needs two more bytes after it: "ab%4" has i at 2 and a size of 4, so the escape is
    // incomplete and the line is rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    const std::optional<int> high = HexDigit(text[i + 1]);
    const std::optional<int> low = HexDigit(text[i + 2]);
    if (!high || !low) return std::nullopt;
    decoded += static_cast<char>((*high << 4) | *low);
    i += 2;
  }
  return decoded;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole field must be the number: "12x" or an empty field fails.
  return error == std::errc() && end == text.data() + text.size();
}

// An empty text is written as nothing between two spaces, and this split keeps it as an empty
// field, so the count of fields stays the same.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t space = line.find(' '); space != std::string_view::npos;
       space = line.find(' ', start)) {
    fields.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool IsKind(std::string_view field) {
  return field.size() == 1 && (field[0] == static_cast<char>(AsideKind::Copy) ||
                               field[0] == static_cast<char>(AsideKind::Link) ||
                               field[0] == static_cast<char>(AsideKind::TrashNote));
}

std::optional<NumberedRecord> ParseRecord(const std::vector<std::string_view>& fields) {
  // 18 fields are 1 kind, 1 id, 11 numbers at places 2 to 12, and 5 texts at places 13 to 17.
  if (fields.size() != kRecordFields || !IsKind(fields[0])) return std::nullopt;
  NumberedRecord numbered;
  AsideRecord& record = numbered.record;
  record.kind = static_cast<AsideKind>(fields[0][0]);
  // Every field is parsed before the result is checked, and a single failure rejects the line.
  const bool numbers =
      ReadNumber(fields[1], numbered.id) && ReadNumber(fields[2], record.copy.device) &&
      ReadNumber(fields[3], record.copy.inode) && ReadNumber(fields[4], record.copy.size) &&
      ReadNumber(fields[5], record.copy.modified.seconds) &&
      ReadNumber(fields[6], record.copy.modified.nanoseconds) &&
      ReadNumber(fields[7], record.keptDevice) && ReadNumber(fields[8], record.keptInode) &&
      ReadNumber(fields[9], record.folderDevice) && ReadNumber(fields[10], record.folderInode) &&
      ReadNumber(fields[11], record.fromDevice) && ReadNumber(fields[12], record.fromInode);
  std::optional<std::string> folder = Decoded(fields[13]);
  std::optional<std::string> privateName = Decoded(fields[14]);
  std::optional<std::string> name = Decoded(fields[15]);
  std::optional<std::string> note = Decoded(fields[16]);
  std::optional<std::string> noteAside = Decoded(fields[17]);
  if (!numbers || !folder || !privateName || !name || !note || !noteAside) return std::nullopt;
  record.folder = std::move(*folder);
  record.privateName = std::move(*privateName);
  record.name = std::move(*name);
  record.note = std::move(*note);
  record.noteAside = std::move(*noteAside);
  return numbered;
}

}  // namespace

std::string RecordLine(std::uint64_t id, const AsideRecord& record) {
  std::string line;
  line += static_cast<char>(record.kind);
  for (const auto number :
       {id, record.copy.device, record.copy.inode, static_cast<std::uint64_t>(record.copy.size)}) {
    // The size is written through the unsigned loop; ParseRecord reads it back into the signed
    // field.
    line += ' ' + std::to_string(number);
  }
  line += ' ' + std::to_string(record.copy.modified.seconds);
  line += ' ' + std::to_string(record.copy.modified.nanoseconds);
  // This order must match the places ParseRecord reads, 7 to 12.
  for (const std::uint64_t number : {record.keptDevice, record.keptInode, record.folderDevice,
                                     record.folderInode, record.fromDevice, record.fromInode}) {
    line += ' ' + std::to_string(number);
  }
  for (const std::string* text :
       {&record.folder, &record.privateName, &record.name, &record.note, &record.noteAside}) {
    line += ' ';
    AppendEncoded(line, *text);
  }
  line += '\n';
  return line;
}

std::string DoneLine(std::uint64_t id) {
  return std::string(1, kDone) + ' ' + std::to_string(id) + '\n';
}

std::vector<NumberedRecord> UnfinishedRecords(std::string_view journal) {
  std::vector<NumberedRecord> records;
  std::unordered_map<std::uint64_t, std::size_t> places;
  std::vector<bool> done;
  // Only text that ends in a newline is read, so a last line cut short by its writer is never
  // parsed.
  for (std::size_t end = journal.find('\n'); end != std::string_view::npos;
       end = journal.find('\n')) {
    const std::vector<std::string_view> fields = Fields(journal.substr(0, end));
    journal.remove_prefix(end + 1);
    std::uint64_t id = 0;
    if (fields.size() == 2 && fields[0].size() == 1 && fields[0][0] == kDone &&
        ReadNumber(fields[1], id)) {
      // A done line whose id has no record before it changes nothing.
      if (const auto found = places.find(id); found != places.end()) done[found->second] = true;
    } else if (std::optional<NumberedRecord> record = ParseRecord(fields)) {
      // When an id appears twice, its later record takes the id, so a done line after it marks
      // only that record.
      places[record->id] = records.size();
      records.push_back(std::move(*record));
      done.push_back(false);
    }
  }
  // The records stay in the order they were written, as they were pushed in.
  std::vector<NumberedRecord> unfinished;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!done[i]) unfinished.push_back(std::move(records[i]));
  }
  return unfinished;
}

}  // namespace corvane::platform
