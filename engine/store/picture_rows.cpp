/*
 * Keeps one SQLite row for each decoded picture, keyed by folder and name. Open makes the table
 * where missing and prepares five persistent statements. Each later call resets its statement,
 * binds fresh values, steps it and resets it again, and Close finalizes them all. Unsigned 64-bit
 * values pass bit for bit through signed INTEGER columns, by bit_cast both ways.
 */
#include "engine/store/picture_rows.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace corvane::print_store {
namespace {

// One row a picture; the identity in columns of its own so that a row is read without unpacking.
constexpr const char* kTable =
    "CREATE TABLE IF NOT EXISTS pictures(folder BLOB NOT NULL, name BLOB NOT NULL,"
    " device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,"
    " modified_s INTEGER NOT NULL, modified_ns INTEGER NOT NULL,"
    " changed_s INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
    " version INTEGER NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL,"
    " format BLOB NOT NULL, features BLOB NOT NULL, pixel_hash INTEGER NOT NULL,"
    " PRIMARY KEY(folder, name)) WITHOUT ROWID;";

// SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so a view of a temporary string may
// die before the statement is stepped.
void Bind(sqlite3_stmt* statement, int index, std::string_view bytes) {
  sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

// Bit for bit: a device or hash above INT64_MAX is stored as a negative integer, and Unsigned
// turns it back into the same value.
void Bind(sqlite3_stmt* statement, int index, std::uint64_t value) {
  sqlite3_bind_int64(statement, index, std::bit_cast<sqlite3_int64>(value));
}

void Bind(sqlite3_stmt* statement, int index, std::int64_t value) {
  sqlite3_bind_int64(statement, index, value);
}

// A NULL or empty blob gives an empty view; otherwise the view points into SQLite's memory for the
// current row and lasts only until the statement steps again or is reset.
std::string_view Bytes(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  const int size = sqlite3_column_bytes(row, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

std::uint64_t Unsigned(sqlite3_stmt* row, int column) {
  return std::bit_cast<std::uint64_t>(sqlite3_column_int64(row, column));
}

std::int32_t Nanoseconds(sqlite3_stmt* row, int column) {
  return static_cast<std::int32_t>(sqlite3_column_int(row, column));
}

// A row as kept, or nothing when its features have another size than this build's (a row not
// written by us).
bool Read(sqlite3_stmt* row, StoredPicture& picture) {
  // Column numbers follow the SELECT of `in_`, which leaves out folder and version: name is 0,
  // features 11, pixel_hash 12. Only the blob's size is checked before its bytes are copied into
  // PictureFeatures.
  const std::string_view features = Bytes(row, 11);
  if (features.size() != sizeof(PictureFeatures)) return false;
  picture.name = Bytes(row, 0);
  picture.identity.device = Unsigned(row, 1);
  picture.identity.inode = Unsigned(row, 2);
  picture.identity.size = sqlite3_column_int64(row, 3);
  picture.identity.modified = {sqlite3_column_int64(row, 4), Nanoseconds(row, 5)};
  picture.identity.changed = {sqlite3_column_int64(row, 6), Nanoseconds(row, 7)};
  picture.facts.width = static_cast<std::uint32_t>(sqlite3_column_int64(row, 8));
  picture.facts.height = static_cast<std::uint32_t>(sqlite3_column_int64(row, 9));
  picture.facts.format = Bytes(row, 10);
  std::memcpy(&picture.facts.features, features.data(), sizeof(PictureFeatures));
  picture.facts.pixelHash = Unsigned(row, 12);
  return true;
}

// Steps a write statement once and resets it for its next use; SQLITE_DONE becomes SQLITE_OK, and
// any other code, SQLITE_ROW included, is passed on.
int Finish(sqlite3_stmt* statement) {
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace

void PictureRows::StatementDeleter::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

int PictureRows::Open(sqlite3* connection) {
  connection_ = connection;
  int result = sqlite3_exec(connection, kTable, nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) return result;
  const std::pair<Statement*, const char*> all[] = {
      {&in_,
       "SELECT name, device, inode, size, modified_s, modified_ns, changed_s, changed_ns, width,"
       " height, format, features, pixel_hash FROM pictures WHERE folder = ?1 AND version = ?2"},
      {&below_,
       "SELECT DISTINCT folder FROM pictures WHERE folder = ?1 OR (folder >= ?2 AND folder < ?3)"},
      {&put_,
       "INSERT OR REPLACE INTO pictures VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
       " ?13, ?14, ?15)"},
      {&forget_, "DELETE FROM pictures WHERE folder = ?1 AND name = ?2"},
      {&forgetFolder_, "DELETE FROM pictures WHERE folder = ?1"},
  };
  for (const auto& [statement, text] : all) {
    sqlite3_stmt* prepared = nullptr;
    result =
        sqlite3_prepare_v3(connection, text, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    // Stored even when preparing failed, so the statements prepared before a failing one are still
    // finalized by Close or the deleters.
    statement->reset(prepared);
    if (result != SQLITE_OK) return result;
  }
  return SQLITE_OK;
}

void PictureRows::Close() {
  // Statements must be finalized before their connection is closed; the connection itself is left
  // open here.
  in_.reset();
  below_.reset();
  put_.reset();
  forget_.reset();
  forgetFolder_.reset();
  connection_ = nullptr;
}

int PictureRows::In(std::string_view folder, std::vector<StoredPicture>& pictures) {
  sqlite3_stmt* select = in_.get();
  sqlite3_reset(select);
  Bind(select, 1, folder);
  // Rows of another features version are neither returned nor deleted; they stay until Put
  // replaces them under the same folder and name.
  sqlite3_bind_int(select, 2, PictureFeatures::kVersion);
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select)) == SQLITE_ROW) {
    StoredPicture picture;
    if (Read(select, picture)) pictures.push_back(std::move(picture));
  }
  sqlite3_reset(select);
  return step == SQLITE_DONE ? SQLITE_OK : step;
}

int PictureRows::FoldersBelow(std::string_view folder, std::vector<std::string>& folders) {
  std::string low(folder);
  // Worked example: folder "/a/b" gives low "/a/b/" and high "/a/b0", since '0' follows '/'. Blobs
  // compare byte by byte, so the range holds "/a/b/c" but not "/a/bc", and ?1 adds the folder
  // itself. The last byte is always '/', so adding one never wraps.
  if (!low.ends_with('/')) low += '/';
  std::string high = low;
  high.back() = static_cast<char>(high.back() + 1);
  sqlite3_stmt* select = below_.get();
  sqlite3_reset(select);
  Bind(select, 1, folder);
  Bind(select, 2, std::string_view(low));
  Bind(select, 3, std::string_view(high));
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select)) == SQLITE_ROW) folders.emplace_back(Bytes(select, 0));
  sqlite3_reset(select);
  return step == SQLITE_DONE ? SQLITE_OK : step;
}

int PictureRows::Put(const LearntPicture& picture) {
  sqlite3_stmt* put = put_.get();
  sqlite3_reset(put);
  const FileIdentity& identity = picture.identity;
  Bind(put, 1, std::string_view(picture.folder));
  Bind(put, 2, std::string_view(picture.name));
  Bind(put, 3, identity.device);
  Bind(put, 4, identity.inode);
  Bind(put, 5, identity.size);
  Bind(put, 6, identity.modified.seconds);
  sqlite3_bind_int(put, 7, identity.modified.nanoseconds);
  Bind(put, 8, identity.changed.seconds);
  sqlite3_bind_int(put, 9, identity.changed.nanoseconds);
  sqlite3_bind_int(put, 10, PictureFeatures::kVersion);
  // Widened to int64 so that the call picks one Bind overload; a uint32_t would convert equally
  // well to either.
  Bind(put, 11, std::int64_t{picture.facts.width});
  Bind(put, 12, std::int64_t{picture.facts.height});
  Bind(put, 13, std::string_view(picture.facts.format));
  // SQLITE_STATIC binds without copying; this holds because Finish steps the statement before Put
  // returns, while `picture` is still alive.
  sqlite3_bind_blob64(put, 14, &picture.facts.features, sizeof(PictureFeatures), SQLITE_STATIC);
  Bind(put, 15, picture.facts.pixelHash);
  return Finish(put);
}

int PictureRows::Forget(std::string_view folder, std::string_view name) {
  sqlite3_stmt* forget = forget_.get();
  sqlite3_reset(forget);
  Bind(forget, 1, folder);
  Bind(forget, 2, name);
  return Finish(forget);
}

int PictureRows::ForgetFolder(std::string_view folder) {
  sqlite3_stmt* forget = forgetFolder_.get();
  sqlite3_reset(forget);
  Bind(forget, 1, folder);
  return Finish(forget);
}

int PictureRows::ForgetAll() {
  // Runs unprepared on the connection given to Open, so Open must have been called first.
  return sqlite3_exec(connection_, "DELETE FROM pictures;", nullptr, nullptr, nullptr);
}

}  // namespace corvane::print_store
