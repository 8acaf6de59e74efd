/*
 * Turns a folder's file changes into bytes and back, and merges changes into a folder's remembered
 * files. Pack writes each change as its name's length, its name and a flags number, then, for a
 * file remembered, its identity as 7-bit numbers and its prints as eight bytes each; Unpack reads
 * them back through Reader. Apply merges changes, sorted by name, into files already sorted by
 * name, with Make settling each file. PackedChanges packs a ChangeList into one buffer, linking
 * each folder's pieces, and joins them when a folder is handed out.
 */
#include "engine/store/print_store_folder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>

namespace corvane::print_store {
namespace {

// Each change: its name's length and its name, what follows, then for a file remembered the
// identity's numbers and the prints. Numbers take as many bytes as they need, seven bits to a byte,
// lowest first; the prints, which are as likely to be large as small, take eight bytes each.
constexpr unsigned kHasHead = 1;
// kHasHead and kHasContent may be set together; kForgotten is written alone, and no identity
// follows it.
constexpr unsigned kHasContent = 2;
constexpr unsigned kForgotten = 4;
// A time whose nanoseconds go past this marks its entry as one no scan wrote.
constexpr std::uint64_t kLastNanosecond = 999'999'999;

// Packs into a buffer on the stack, appended in one go: appending byte by byte cost as much as
// the rest of the packing.
class PackBuffer {
 public:
  // Worked example: 300 becomes 0xAC 0x02, the low seven bits 0x2C with the high bit set to say
  // more follows, then 300 >> 7 = 2. A 64-bit value takes at most ten bytes.
  void Number(std::uint64_t value) {
    while (value >= 0x80) {
      bytes_[size_++] = static_cast<char>((value & 0x7fU) | 0x80U);
      value >>= 7U;
    }
    bytes_[size_++] = static_cast<char>(value);
  }
  void Fixed(std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      bytes_[size_++] = static_cast<char>(value & 0xffU);
      value >>= 8U;
    }
  }
  void AppendTo(std::string& out) const { out.append(bytes_.data(), size_); }

 private:
  // Enough for the most a change holds besides its name: its flags, device, inode, size and two
  // times of two numbers each, ten bytes at most for each number, and three prints.
  std::array<char, (8 * 10) + (3 * 8)> bytes_{};
  std::size_t size_ = 0;
};

// Times before 1970 stay short too.
std::uint64_t Folded(std::int64_t value) {
  // Zigzag order: 0, -1, 1, -2 become 0, 1, 2, 3, so a small negative number also packs into one
  // byte.
  return (static_cast<std::uint64_t>(value) << 1U) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t Unfolded(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1U) ^ -static_cast<std::int64_t>(value & 1U);
}

void PutTime(PackBuffer& out, const FileTime& time) {
  out.Number(Folded(time.seconds));
  out.Number(static_cast<std::uint64_t>(time.nanoseconds));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }

  std::optional<std::uint64_t> Number() {
    std::uint64_t value = 0;
    // At most ten bytes are read, shifts 0 to 63; running out of bytes or of shifts before a byte
    // without the high bit gives none.
    for (unsigned shift = 0; shift < 64 && at_ < bytes_.size(); shift += 7) {
      const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
      value |= static_cast<std::uint64_t>(byte & 0x7fU) << shift;
      if ((byte & 0x80U) == 0) return value;
    }
    return std::nullopt;
  }

  std::optional<std::uint64_t> Fixed() {
    if (bytes_.size() - at_ < 8) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_ + byte]))
               << (8 * byte);
    }
    at_ += 8;
    return value;
  }

  std::optional<std::string_view> Text(std::uint64_t size) {
    // The size is checked against what is left before any cast, so a huge length from a damaged
    // entry fails instead of wrapping.
    if (size > bytes_.size() - at_) return std::nullopt;
    const std::string_view text = bytes_.substr(at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct Entry {
  Change change;
  bool sound = true;  // values a scan writes
};

std::optional<FileTime> ReadTime(Reader& reader, bool& sound) {
  const std::optional<std::uint64_t> seconds = reader.Number();
  const std::optional<std::uint64_t> nanoseconds = reader.Number();
  if (!seconds || !nanoseconds) return std::nullopt;
  // The entry is marked unsound but a time is still returned, so its remaining bytes are read and
  // the next entry starts where it should.
  if (*nanoseconds > kLastNanosecond) {
    sound = false;
    return FileTime{};
  }
  return FileTime{Unfolded(*seconds), static_cast<std::int32_t>(*nanoseconds)};
}

// None where the entry runs past the end, or is of a kind no scan writes.
std::optional<Entry> ReadEntry(Reader& reader) {
  Entry entry;
  const std::optional<std::uint64_t> nameSize = reader.Number();
  if (!nameSize) return std::nullopt;
  const std::optional<std::string_view> name = reader.Text(*nameSize);
  const std::optional<std::uint64_t> flags = reader.Number();
  if (!name || !flags) return std::nullopt;
  entry.change.name = *name;
  // A scan never writes an empty name; such an entry is read through but later dropped.
  entry.sound = !name->empty();
  if (*flags == kForgotten) {
    entry.change.forget = true;
    return entry;
  }
  // Any other bit, kForgotten mixed with others included, means a layout whose length is unknown,
  // so reading cannot go on past it.
  if ((*flags & ~std::uint64_t{kHasHead | kHasContent}) != 0) return std::nullopt;
  FileIdentity& identity = entry.change.identity;
  const std::optional<std::uint64_t> device = reader.Number();
  const std::optional<std::uint64_t> inode = reader.Number();
  const std::optional<std::uint64_t> size = reader.Number();
  if (!device || !inode || !size) return std::nullopt;
  identity.device = *device;
  identity.inode = *inode;
  // Pack writes a size above INT64_MAX only for a negative size; the entry is read through but
  // marked unsound.
  if (*size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    entry.sound = false;
  }
  identity.size = static_cast<std::int64_t>(*size);
  const std::optional<FileTime> modified = ReadTime(reader, entry.sound);
  const std::optional<FileTime> changed = ReadTime(reader, entry.sound);
  if (!modified || !changed) return std::nullopt;
  identity.modified = *modified;
  identity.changed = *changed;
  FilePrints& prints = entry.change.prints;
  if ((*flags & kHasHead) != 0) {
    prints.head = reader.Fixed();
    if (!prints.head) return std::nullopt;
  }
  if ((*flags & kHasContent) != 0) {
    const std::optional<std::uint64_t> low = reader.Fixed();
    const std::optional<std::uint64_t> high = reader.Fixed();
    if (!low || !high) return std::nullopt;
    prints.content = ContentPrint{*low, *high};
  }
  // A whole content is read through its first block: a content without a head was not written
  // by a scan.
  if (prints.content && !prints.head) entry.sound = false;
  return entry;
}

// Worked example: a file kept with a head print only, and a change of the same identity carrying a
// content print, ends with both; a change of another identity keeps only its own prints, and a
// forget removes the file.
void Make(std::optional<StoredFile>& file, const Change& change) {
  if (change.forget) {
    file.reset();
  } else if (file && file->identity == change.identity) {
    if (change.prints.head) file->prints.head = change.prints.head;
    if (change.prints.content) file->prints.content = change.prints.content;
  } else {
    file = StoredFile{std::string(change.name), change.identity, change.prints};
  }
}

}  // namespace

void Pack(const Change& change, std::string& out) {
  // The name's length goes through its own small buffer and the name straight into `out`, since a
  // name has no bound and would not fit the fixed buffer.
  PackBuffer length;
  length.Number(change.name.size());
  length.AppendTo(out);
  out.append(change.name);
  PackBuffer rest;
  if (change.forget) {
    rest.Number(kForgotten);
    rest.AppendTo(out);
    return;
  }
  const FilePrints& prints = change.prints;
  rest.Number((prints.head ? kHasHead : 0U) | (prints.content ? kHasContent : 0U));
  rest.Number(change.identity.device);
  rest.Number(change.identity.inode);
  rest.Number(static_cast<std::uint64_t>(change.identity.size));
  PutTime(rest, change.identity.modified);
  PutTime(rest, change.identity.changed);
  if (prints.head) rest.Fixed(*prints.head);
  if (prints.content) {
    rest.Fixed(prints.content->low);
    rest.Fixed(prints.content->high);
  }
  rest.AppendTo(out);
}

std::string Pack(std::span<const Change> changes) {
  std::string out;
  // Entries follow one another with no count or separator; Unpack finds each boundary by reading
  // the entry before it.
  for (const Change& change : changes) Pack(change, out);
  return out;
}

std::vector<Change> Unpack(std::string_view bytes) {
  std::vector<Change> changes;
  Reader reader(bytes);
  while (!reader.AtEnd()) {
    const std::optional<Entry> entry = ReadEntry(reader);
    // An unsound entry is read to its end, so only that entry is skipped; a malformed one leaves
    // the position unknown, so everything after it is dropped.
    if (!entry) break;
    if (entry->sound) changes.push_back(entry->change);
  }
  return changes;
}

std::vector<Change> AsChanges(const std::vector<StoredFile>& files) {
  std::vector<Change> changes;
  changes.reserve(files.size());
  for (const StoredFile& file : files)
    changes.push_back({{}, file.name, file.identity, file.prints});
  return changes;
}

// Worked example: files a, c and changes [c forget, b, c new] sort stably to b, c forget, c new; a
// is moved over, b is made, c is forgotten then made anew, giving a, b, c. `files` must be sorted
// by name for the merge to find matches.
std::vector<StoredFile> Apply(std::vector<StoredFile> files, std::span<const Change> changes) {
  std::vector<std::size_t> order(changes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return changes[a].name < changes[b].name; });
  std::vector<StoredFile> result;
  result.reserve(files.size() + changes.size());
  auto kept = files.begin();
  for (auto run = order.begin(); run != order.end();) {
    const std::string_view name = changes[*run].name;
    while (kept != files.end() && kept->name < name) result.push_back(std::move(*kept++));
    std::optional<StoredFile> file;
    if (kept != files.end() && kept->name == name) file = std::move(*kept++);
    for (; run != order.end() && changes[*run].name == name; ++run) Make(file, changes[*run]);
    if (file) result.push_back(std::move(*file));
  }
  std::move(kept, files.end(), std::back_inserter(result));
  return result;
}

void PackedChanges::Add(const ChangeList& changes) {
  changes.Each([&](const Change& change) {
    const std::size_t offset = bytes_.size();
    Pack(change, bytes_);
    const std::size_t size = bytes_.size() - offset;
    const std::uint32_t index = FolderOf(change.folder);
    Folder& folder = folders_[index];
    // Files come mostly folder by folder: a run of them makes one piece.
    if (index == last_) {
      pieces_[folder.last].size += size;
      return true;
    }
    const auto piece = static_cast<std::uint32_t>(pieces_.size());
    pieces_.push_back({offset, size, kNone});
    // First change to this folder since the last Clear: it starts the folder's list and joins
    // `touched_`.
    if (folder.first == kNone) {
      folder.first = piece;
      touched_.push_back(index);
    } else {
      pieces_[folder.last].next = piece;
    }
    folder.last = piece;
    last_ = index;
    return true;
  });
}

void PackedChanges::Clear() {
  // Only touched folders are reset; folders_ and byPath_ are kept, so each path keeps its index
  // and its string across writes.
  for (const std::uint32_t index : touched_) folders_[index].first = folders_[index].last = kNone;
  touched_.clear();
  bytes_.clear();
  pieces_.clear();
  last_ = kNone;
}

std::uint32_t PackedChanges::FolderOf(std::string_view path) {
  if (last_ != kNone && folders_[last_].path == path) return last_;
  const auto found = byPath_.find(path);
  if (found != byPath_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(folders_.size());
  folders_.push_back({std::string(path), kNone, kNone});
  // The key views the path stored in the deque; push_back on a deque does not move existing
  // elements, so earlier keys stay valid.
  byPath_.emplace(folders_.back().path, index);
  return index;
}

std::string_view PackedChanges::PackedOf(const Folder& folder) const {
  const Piece& first = pieces_[folder.first];
  // One piece is handed out as a view into `bytes_` with no copy. Several are joined into
  // `joined_`, whose view lasts only until the next join; `folder` must have at least one piece.
  if (first.next == kNone) return std::string_view(bytes_).substr(first.offset, first.size);
  joined_.clear();
  for (std::uint32_t piece = folder.first; piece != kNone; piece = pieces_[piece].next) {
    joined_.append(bytes_, pieces_[piece].offset, pieces_[piece].size);
  }
  return joined_;
}

}  // namespace corvane::print_store
