/*
 * Keeps each file's identity and prints across scans in an SQLite database, written by a thread of
 * its own. SqliteStore wraps the connection. Its Open makes the folder, takes a lock file, checks
 * the database or makes it anew, and prepares every statement once. After that, any SQLite failure
 * closes it for the rest of the run and removes a damaged file. PrintStore::Database owns it with
 * a queue: Remember and Forget add to pending_ under queueMutex_, and the writer thread swaps the
 * list out and writes it in one transaction under storeMutex_. Reads, ForgetBelow, ForgetAll and
 * FileCount go through WithStore, which copies the store's state into usable_ so that callers can
 * test it without a lock.
 */
#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/path.h"
#include "engine/print_store.h"
#include "engine/print_store_changes.h"

namespace corvane {
namespace {

using print_store::Change;
using print_store::ChangeList;

// Marks the file as ours, and says which layout it holds; any other is made anew.
constexpr int kApplicationId = 0x43725072;  // "CrPr"
// Raising it makes every existing store be made anew, as Connect takes no other user_version.
constexpr int kLayoutVersion = 1;
// The writer is woken once this many changes wait.
constexpr std::size_t kBatch = 4096;
// The writer gathers changes this long before it writes them in one transaction: each
// transaction writes every page it touched again, and a scan's rows spread over the whole file.
// A scan that is killed loses no more than this much of what it read.
constexpr std::chrono::milliseconds kWriteInterval{1000};
// Another scan's write is waited for this long; longer, and the store is given up.
constexpr int kBusyMilliseconds = 3000;

// Each folder's path is stored once and files point to it by id. With WITHOUT ROWID the files
// table is kept in (folder, name) order, so one folder's rows lie together. head and content are
// left null where a scan has no print.
constexpr const char* kLayout =
    "CREATE TABLE IF NOT EXISTS folders(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS files(folder INTEGER NOT NULL, name BLOB NOT NULL,"
    " device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL, modified_ns INTEGER NOT NULL,"
    " changed INTEGER NOT NULL, changed_ns INTEGER NOT NULL,"
    " head INTEGER, content BLOB, PRIMARY KEY(folder, name)) WITHOUT ROWID;";

// The prints kept with a row stay only while the identity is the same; a new identity brings its
// own prints alone.
constexpr const char* kRemember =
    "INSERT INTO files(folder, name, device, inode, size, modified, modified_ns, changed,"
    " changed_ns, head, content) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
    " ON CONFLICT(folder, name) DO UPDATE SET"
    " head = CASE WHEN same THEN coalesce(excluded.head, head) ELSE excluded.head END,"
    " content = CASE WHEN same THEN coalesce(excluded.content, content) ELSE excluded.content END,"
    " device = excluded.device, inode = excluded.inode, size = excluded.size,"
    " modified = excluded.modified, modified_ns = excluded.modified_ns,"
    " changed = excluded.changed, changed_ns = excluded.changed_ns";

// Compares every stored identity column with the incoming row's, `excluded` naming the row the
// INSERT would have added.
constexpr const char* kSameIdentity =
    "(device = excluded.device AND inode = excluded.inode AND size = excluded.size AND"
    " modified = excluded.modified AND modified_ns = excluded.modified_ns AND"
    " changed = excluded.changed AND changed_ns = excluded.changed_ns)";

// Puts kSameIdentity in place of each `same` in kRemember, here the two CASE tests. The search
// goes on past the text just put in, so nothing in it is matched again.
std::string RememberStatement() {
  std::string text = kRemember;
  for (std::size_t at = text.find("same"); at != std::string::npos; at = text.find("same", at)) {
    text.replace(at, 4, kSameIdentity);
    at += std::strlen(kSameIdentity);
  }
  return text;
}

// Everything before the last slash. A path with no slash, or whose only slash leads, gives the
// root: "/a/b" gives "/a", and "/a" gives "/".
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The store's folder and those above it, private to the user where made.
bool MakeFolders(const std::string& path) {
  // An existing folder counts as made, whatever its mode; only a missing parent (ENOENT) leads up
  // the path, stopping at the root.
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT || path == "/") return false;
  // Parents are made from the top down as the recursion returns; EEXIST counts here too, so a
  // folder made by another scan in between is no failure.
  return MakeFolders(ParentOf(path)) && (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
}

// Owning handles: a statement is finalized, and the connection closed, when its pointer goes;
// Close resets every statement before the connection.
struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// Paths and names go in as blobs, not text, so bytes that are not valid UTF-8 are kept and
// compared as they are; SQLITE_TRANSIENT makes SQLite copy them, so the view may go after the
// bind.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_blob64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT);
}

// Device and inode are kept by their bits: a value above the signed range is stored negative, and
// FileOf casts it back to the same unsigned value; 2^64-1 goes in as -1.
std::int64_t AsStored(std::uint64_t value) { return static_cast<std::int64_t>(value); }

bool IsInteger(sqlite3_stmt* row, int column) {
  return sqlite3_column_type(row, column) == SQLITE_INTEGER;
}

// A view into SQLite's own buffer, good only until the row is stepped or reset, so callers copy
// it; a null value and an empty blob both give an empty view.
std::string_view BytesOf(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  const int size = sqlite3_column_bytes(row, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// A row whose fields are not of the kind written is passed over.
std::optional<StoredFile> FileOf(sqlite3_stmt* row) {
  // Columns follow the SELECT in Prepare: name, device, inode, size, modified, modified_ns,
  // changed, changed_ns, head, content. The name is taken as blob or text.
  const int nameType = sqlite3_column_type(row, 0);
  if (nameType != SQLITE_BLOB && nameType != SQLITE_TEXT) return std::nullopt;
  for (int column = 1; column <= 7; ++column) {
    if (!IsInteger(row, column)) return std::nullopt;
  }
  StoredFile file;
  file.name = std::string(BytesOf(row, 0));
  const auto integer = [&](int column) { return sqlite3_column_int64(row, column); };
  file.identity.device = static_cast<std::uint64_t>(integer(1));
  file.identity.inode = static_cast<std::uint64_t>(integer(2));
  file.identity.size = integer(3);
  const std::int64_t modifiedNs = integer(5);
  const std::int64_t changedNs = integer(7);
  // Nanoseconds must lie in 0 to 999999999 before they are narrowed to 32 bits; any other value
  // skips the row.
  if (modifiedNs < 0 || modifiedNs >= 1'000'000'000 || changedNs < 0 ||
      changedNs >= 1'000'000'000) {
    return std::nullopt;
  }
  file.identity.modified = {integer(4), static_cast<std::int32_t>(modifiedNs)};
  file.identity.changed = {integer(6), static_cast<std::int32_t>(changedNs)};
  // A head that is null or not an integer stays unset, and so does a content that is not a blob,
  // while a blob of the wrong length skips the whole row.
  if (IsInteger(row, 8)) file.prints.head = static_cast<Fingerprint>(integer(8));
  if (sqlite3_column_type(row, 9) == SQLITE_BLOB) {
    const std::string_view content = BytesOf(row, 9);
    if (content.size() != sizeof(ContentPrint)) return std::nullopt;
    ContentPrint print;
    // Low then high, in host byte order: the layout Apply writes, which the two must keep in step.
    std::memcpy(&print.low, content.data(), sizeof print.low);
    std::memcpy(&print.high, content.data() + sizeof print.low, sizeof print.high);
    file.prints.content = print;
  }
  // A whole content is read through its first block: a content without a head was not written
  // by a scan.
  if (file.prints.content && !file.prints.head) return std::nullopt;
  return file;
}

// Looks folders up by path without making a string of each path asked for.
struct PathHash {
  using is_transparent = void;
  // With is_transparent and std::equal_to<>, folderIds_.find takes a string_view without building
  // a string.
  std::size_t operator()(std::string_view path) const {
    return std::hash<std::string_view>{}(path);
  }
};

// The database itself; used by one thread at a time.
class SqliteStore {
 public:
  // An exclusive lock on a file beside the store, waited for a moment at most.
  class OpeningLock {
   public:
    // O_NOFOLLOW refuses a symbolic link at the lock path; the descriptor stays open until the
    // object goes.
    explicit OpeningLock(const std::string& path)
        : descriptor_(
              ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR)) {
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
      // Polls the non-blocking lock every 10 ms until it is held or kBusyMilliseconds have passed.
      // A flock lock goes with its descriptor, so the close in the destructor releases it.
      while (descriptor_ >= 0 && !held_) {
        held_ = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
        if (held_ || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ~OpeningLock() {
      if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpeningLock(const OpeningLock&) = delete;
    OpeningLock& operator=(const OpeningLock&) = delete;
    bool Opened() const { return descriptor_ >= 0; }
    bool Held() const { return held_; }

   private:
    int descriptor_;
    bool held_ = false;
  };

  SqliteStore(std::string path, std::function<void(const std::string&)> warn)
      : path_(std::move(path)), warn_(std::move(warn)) {}

  // The folder must exist before the lock file beside the store can be made. The lock is held
  // while OpenLocked checks or makes the database, and released when `lock` goes at return.
  bool Open() {
    const std::string folder = ParentOf(path_);
    if (!MakeFolders(folder)) return GiveUp("its folder cannot be made: " + Reason(errno));
    // Two scans starting at once: one checks or makes the file while the other waits, so that
    // neither takes the other's half-made file for a damaged one.
    const OpeningLock lock(path_ + ".lock");
    if (!lock.Opened()) return GiveUp("it cannot be written: " + Reason(errno));
    if (!lock.Held()) return GiveUp("it is locked by another scan");
    return OpenLocked();
  }

  // Called with the opening lock held. A file cut short, or one Connect rejects, is removed with
  // its log files and made once more. The store is given up only if the fresh file fails as well,
  // and then the warning gives the second reason.
  bool OpenLocked() {
    if (!CreatePrivate()) return GiveUp("it cannot be written: " + Reason(errno));
    std::string problem;
    if (LooksCut()) {
      problem = "are cut short";
    } else if (Connect(problem)) {
      return true;
    }
    // Not a store of ours, or damaged: made anew.
    connection_.reset();
    RemoveFiles();
    if (!CreatePrivate()) return GiveUp("it cannot be written: " + Reason(errno));
    std::string again;
    if (!Connect(again)) return GiveUp(again);
    Warn(problem + "; it was made anew.");
    return true;
  }

  bool Usable() const { return connection_ != nullptr; }

  // Rows FileOf rejects are left out; a failing step gives the store up and returns nothing rather
  // than a partial list.
  std::vector<StoredFile> FilesIn(std::string_view folder) {
    std::vector<StoredFile> files;
    if (!Usable()) return files;
    sqlite3_stmt* select = filesIn_.get();
    sqlite3_reset(select);
    BindText(select, 1, folder);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      if (std::optional<StoredFile> file = FileOf(select)) files.push_back(std::move(*file));
    }
    sqlite3_reset(select);
    if (step != SQLITE_DONE) {
      Fail(step);
      files.clear();
    }
    return files;
  }

  // Writes the changes in one transaction.
  void Write(const ChangeList& changes) {
    if (!Usable() || changes.Empty()) return;
    folderIds_.clear();  // another scan may have dropped some since
    InTransaction(
        [&] { return changes.Each([&](const Change& change) { return Apply(change); }); });
  }

  std::vector<std::pair<std::int64_t, std::string>> FoldersBelow(std::string_view folder) {
    std::vector<std::pair<std::int64_t, std::string>> folders;
    if (!Usable()) return folders;
    // Paths below `folder` run from "folder/" up to, but not including, "folder0", '0' being the
    // byte after '/'. For "/a/b" the range ["/a/b/", "/a/b0") takes "/a/b/c" but not "/a/bc"; for
    // "/" it takes every absolute path. `folder` itself is matched apart, by ?1.
    std::string low(folder);
    if (!low.ends_with('/')) low += '/';
    std::string high = low;
    high.back() = static_cast<char>(high.back() + 1);
    sqlite3_stmt* select = below_.get();
    sqlite3_reset(select);
    BindText(select, 1, folder);
    BindText(select, 2, low);
    BindText(select, 3, high);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      if (!IsInteger(select, 0)) continue;
      folders.emplace_back(sqlite3_column_int64(select, 0), std::string(BytesOf(select, 1)));
    }
    sqlite3_reset(select);
    if (step != SQLITE_DONE) {
      Fail(step);
      folders.clear();
    }
    return folders;
  }

  void ForgetBelow(std::string_view folder,
                   const std::function<bool(std::string_view folder)>& keep) {
    // Read before the transaction begins; if that read gave the store up, nothing is deleted.
    const std::vector<std::pair<std::int64_t, std::string>> folders = FoldersBelow(folder);
    if (!Usable()) return;
    InTransaction([&] {
      for (const auto& [id, path] : folders) {
        // Each folder, `folder` itself included, is dropped unless `keep` accepts its path. Its
        // files go first, then its row, and the first failure ends the transaction.
        if (keep(path)) continue;
        if (!Run(dropFiles_.get(), id) || !Run(dropFolder_.get(), id)) return false;
      }
      return true;
    });
  }

  void ForgetAll() {
    if (!Usable()) return;
    // Both deletes run through sqlite3_exec, each committing on its own; a failure gives the store
    // up like any other.
    const int result = sqlite3_exec(connection_.get(), "DELETE FROM files; DELETE FROM folders;",
                                    nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
  }

  std::int64_t FileCount() {
    if (!Usable()) return 0;
    sqlite3_stmt* count = count_.get();
    sqlite3_reset(count);
    const int step = sqlite3_step(count);
    // Any result but a row counts as zero files and gives the store up.
    const std::int64_t files = step == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_reset(count);
    if (step != SQLITE_ROW) Fail(step);
    return files;
  }

 private:
  static std::string Reason(int error) { return std::generic_category().message(error); }

  // Only the first warning of a run is passed on: a later give-up, after a remake was reported,
  // stays silent.
  void Warn(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    if (warn_) warn_("The remembered prints in " + path_ + " " + what);
  }

  bool GiveUp(const std::string& why) {
    Warn("could not be used (" + why + "); the scan goes on without them.");
    Close();
    return false;
  }

  void Close() {
    filesIn_.reset();
    remember_.reset();
    forget_.reset();
    addFolder_.reset();
    folderId_.reset();
    below_.reset();
    dropFiles_.reset();
    dropFolder_.reset();
    count_.reset();
    connection_.reset();
  }

  // Gives the store up for the rest of this run; a damaged file is removed, so that the next
  // run makes it anew.
  void Fail(int result) {
    // Extended result codes are on, so the low byte gives the primary code; SQLITE_CORRUPT_INDEX,
    // for one, gives SQLITE_CORRUPT.
    const int code = result & 0xff;
    const std::string why = sqlite3_errstr(result);
    // The connection is closed before its files are unlinked. GiveUp then warns, once at most, and
    // closes again, which finds nothing left to close.
    Close();
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
      RemoveFiles();
      GiveUp(why + " (it is made anew by the next scan)");
      return;
    }
    GiveUp(why);
  }

  // The file is made by us, private to the user, before SQLite opens it; SQLite gives its log
  // files the same mode.
  bool CreatePrivate() const {
    // O_NOFOLLOW refuses a symbolic link at the store's path; an existing file keeps its own mode,
    // as O_CREAT sets the mode only of a file it creates.
    const int descriptor =
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
  }

  // A file shorter than its header says, while no log holds the rest: SQLite would only find
  // out at the first page missing, part way through a scan.
  bool LooksCut() const {
    struct stat facts {};
    // A -wal file beside the store may hold pages the main file lacks, so the length check is
    // skipped and SQLite is left to recover them.
    if (::stat((path_ + "-wal").c_str(), &facts) == 0) return false;
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    unsigned char header[100];
    const ssize_t count = ::read(descriptor, header, sizeof header);
    const bool known = ::fstat(descriptor, &facts) == 0;
    ::close(descriptor);
    // An empty file is left for Connect to make anew, not taken as cut; in a non-empty file, a
    // header under 100 bytes is cut short.
    if (!known || facts.st_size == 0) return false;
    if (count != static_cast<ssize_t>(sizeof header)) return true;
    const auto bigEndian = [&](int at, int bytes) {
      std::uint32_t value = 0;
      for (int i = 0; i < bytes; ++i) value = (value << 8U) | header[at + i];
      return value;
    };
    // The page count is valid while the two change counters agree.
    if (bigEndian(24, 4) != bigEndian(92, 4)) return false;
    // The header's big-endian fields: page size at 16, where 1 stands for 65536; change counter at
    // 24 and its copy at 92; page count at 28. A page size of 4096 with 10 pages needs at least
    // 40960 bytes.
    const std::uint32_t pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    // The product is taken in off_t, so a large page count times the page size does not overflow
    // 32 bits.
    return facts.st_size < static_cast<off_t>(pageSize) * bigEndian(28, 4);
  }

  void RemoveFiles() const {
    // The -wal and -shm files go with the main file, so a new store never takes up the old one's
    // log.
    for (const char* ending : {"", "-wal", "-shm"}) ::unlink((path_ + ending).c_str());
  }

  bool Connect(std::string& problem) {
    sqlite3* opened = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, as every use goes through
    // storeMutex_, one thread at a time; NOFOLLOW refuses a symbolic link.
    int result = sqlite3_open_v2(path_.c_str(), &opened,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
    // Kept even when opening fails, as SQLite may still hand out a handle that must be closed.
    connection_.reset(opened);
    if (result != SQLITE_OK) {
      problem = "cannot be opened: " + std::string(sqlite3_errstr(result));
      return false;
    }
    // A write waits for another scan's transaction as long as the opening lock waits; extended
    // codes are what Fail masks.
    sqlite3_busy_timeout(opened, kBusyMilliseconds);
    sqlite3_extended_result_codes(opened, 1);
    const int application = Pragma("application_id", result);
    const int version = Pragma("user_version", result);
    if (result != SQLITE_OK) {
      problem = "cannot be read: " + std::string(sqlite3_errstr(result));
      return false;
    }
    const bool fresh = application == 0 && version == 0 && Empty(result);
    if (!fresh && (application != kApplicationId || version != kLayoutVersion)) {
      problem = "are of another kind or version";
      return false;
    }
    // WAL lets a reader in another scan go on while this one writes. NORMAL syncs at checkpoints
    // rather than at each commit, and a checkpoint comes every 8192 pages of log. The negative
    // cache size is in KiB, here 16 MiB.
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=8192; "
              "PRAGMA cache_size=-16384;",
              problem))
      return false;
    // The tables and both marks are written in one immediate transaction, so another scan never
    // meets tables without the marks, or the marks without tables.
    if (fresh && !Exec(std::string("BEGIN IMMEDIATE;") + kLayout +
                           "PRAGMA application_id=" + std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kLayoutVersion) + "; COMMIT;",
                       problem)) {
      return false;
    }
    // A statement that fails to prepare marks the file as not ours, and OpenLocked remakes it.
    return Prepare(problem);
  }

  int Pragma(const char* name, int& result) {
    Statement statement = PrepareOne(std::string("PRAGMA ") + name, result);
    // After a failed prepare, `result` already holds the error, and 0 is returned.
    if (!statement) return 0;
    result = sqlite3_step(statement.get());
    const int value = result == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
    if (result == SQLITE_ROW || result == SQLITE_DONE) result = SQLITE_OK;
    return value;
  }

  bool Empty(int& result) {
    // sqlite_schema lists every table, index and view; a count of zero means nothing has been made
    // yet.
    Statement statement = PrepareOne("SELECT count(*) FROM sqlite_schema", result);
    if (!statement) return false;
    result = sqlite3_step(statement.get());
    const bool empty = result == SQLITE_ROW && sqlite3_column_int(statement.get(), 0) == 0;
    if (result == SQLITE_ROW) result = SQLITE_OK;
    return empty;
  }

  Statement PrepareOne(const std::string& text, int& result) {
    sqlite3_stmt* statement = nullptr;
    result = sqlite3_prepare_v3(connection_.get(), text.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                &statement, nullptr);
    return Statement(statement);
  }

  bool Exec(const std::string& text, std::string& problem) {
    const int result = sqlite3_exec(connection_.get(), text.c_str(), nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return true;
    problem = "cannot be set up: " + std::string(sqlite3_errstr(result));
    return false;
  }

  bool Prepare(std::string& problem) {
    int result = SQLITE_OK;
    // Every statement is prepared at open, so a write never prepares. Lookups by path go through a
    // subquery, and a path with no folder row matches nothing.
    const std::pair<Statement*, std::string> all[] = {
        {&filesIn_,
         "SELECT name, device, inode, size, modified, modified_ns, changed, changed_ns, head,"
         " content FROM files WHERE folder = (SELECT id FROM folders WHERE path = ?1)"},
        {&remember_, RememberStatement()},
        {&forget_,
         "DELETE FROM files WHERE folder = (SELECT id FROM folders WHERE path = ?1)"
         " AND name = ?2"},
        {&addFolder_, "INSERT OR IGNORE INTO folders(path) VALUES(?1)"},
        {&folderId_, "SELECT id FROM folders WHERE path = ?1"},
        {&below_, "SELECT id, path FROM folders WHERE path = ?1 OR (path >= ?2 AND path < ?3)"},
        {&dropFiles_, "DELETE FROM files WHERE folder = ?1"},
        {&dropFolder_, "DELETE FROM folders WHERE id = ?1"},
        {&count_, "SELECT count(*) FROM files"},
    };
    for (const auto& [statement, text] : all) {
      *statement = PrepareOne(text, result);
      if (result != SQLITE_OK) {
        problem = "cannot be read: " + std::string(sqlite3_errstr(result));
        return false;
      }
    }
    return true;
  }

  // Runs one of the deletes bound to a folder id; anything but SQLITE_DONE gives the store up.
  bool Run(sqlite3_stmt* statement, std::int64_t id) {
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, id);
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (result == SQLITE_DONE) return true;
    Fail(result);
    return false;
  }

  // Runs `body` in one write transaction; a failure gives the store up.
  template <typename Body>
  void InTransaction(Body body) {
    // IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so a busy database
    // is met here, before any change, not part way through.
    int result = sqlite3_exec(connection_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
      Fail(result);
      return;
    }
    if (!body()) return;  // given up, which rolls it back
    result = sqlite3_exec(connection_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
  }

  // INSERT OR IGNORE leaves an existing path as it is and gives no id for it, so the id is read
  // back by a second lookup: the first call for "/a" adds its row, and later ones only read it.
  std::optional<std::int64_t> FolderId(std::string_view folder) {
    sqlite3_stmt* add = addFolder_.get();
    sqlite3_reset(add);
    BindText(add, 1, folder);
    int result = sqlite3_step(add);
    sqlite3_reset(add);
    if (result != SQLITE_DONE) {
      Fail(result);
      return std::nullopt;
    }
    sqlite3_stmt* select = folderId_.get();
    sqlite3_reset(select);
    BindText(select, 1, folder);
    result = sqlite3_step(select);
    // Read before the reset, which gives the row up.
    const std::int64_t id = sqlite3_column_int64(select, 0);
    sqlite3_reset(select);
    if (result != SQLITE_ROW) {
      Fail(result);
      return std::nullopt;
    }
    return id;
  }

  bool Apply(const Change& change) {
    // A forget finds its folder by path inside the DELETE, so forgetting in a folder never known
    // adds no folder row and deletes nothing.
    if (change.forget) {
      sqlite3_stmt* forget = forget_.get();
      sqlite3_reset(forget);
      BindText(forget, 1, change.folder);
      BindText(forget, 2, change.name);
      const int result = sqlite3_step(forget);
      sqlite3_reset(forget);
      if (result == SQLITE_DONE) return true;
      Fail(result);
      return false;
    }
    // Each folder is looked up once per transaction; the map keeps its own copy of the path, as
    // `change.folder` views the ChangeList's buffer.
    auto known = folderIds_.find(change.folder);
    if (known == folderIds_.end()) {
      const std::optional<std::int64_t> id = FolderId(change.folder);
      if (!id) return false;
      known = folderIds_.emplace(std::string(change.folder), *id).first;
    }
    sqlite3_stmt* remember = remember_.get();
    sqlite3_reset(remember);
    const FileIdentity& identity = change.identity;
    sqlite3_bind_int64(remember, 1, known->second);
    BindText(remember, 2, change.name);
    sqlite3_bind_int64(remember, 3, AsStored(identity.device));
    sqlite3_bind_int64(remember, 4, AsStored(identity.inode));
    sqlite3_bind_int64(remember, 5, identity.size);
    sqlite3_bind_int64(remember, 6, identity.modified.seconds);
    sqlite3_bind_int64(remember, 7, identity.modified.nanoseconds);
    sqlite3_bind_int64(remember, 8, identity.changed.seconds);
    sqlite3_bind_int64(remember, 9, identity.changed.nanoseconds);
    if (change.prints.head) {
      sqlite3_bind_int64(remember, 10, AsStored(*change.prints.head));
    } else {
      sqlite3_bind_null(remember, 10);
    }
    if (change.prints.content) {
      // The content print goes in as the bytes of low, then high, the layout FileOf reads back;
      // SQLITE_TRANSIENT copies the local buffer before it goes.
      char bytes[sizeof(ContentPrint)];
      std::memcpy(bytes, &change.prints.content->low, sizeof change.prints.content->low);
      std::memcpy(bytes + sizeof change.prints.content->low, &change.prints.content->high,
                  sizeof change.prints.content->high);
      sqlite3_bind_blob(remember, 11, bytes, sizeof bytes, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(remember, 11);
    }
    const int result = sqlite3_step(remember);
    sqlite3_reset(remember);
    if (result == SQLITE_DONE) return true;
    Fail(result);
    return false;
  }

  const std::string path_;
  const std::function<void(const std::string&)> warn_;
  bool warned_ = false;
  Connection connection_;
  Statement filesIn_;
  Statement remember_;
  Statement forget_;
  Statement addFolder_;
  Statement folderId_;
  Statement below_;
  Statement dropFiles_;
  Statement dropFolder_;
  Statement count_;
  // The folders met within one transaction, by path: a scan learns its files in the order of
  // their groups, not of their folders.
  std::unordered_map<std::string, std::int64_t, PathHash, std::equal_to<>> folderIds_;
};

}  // namespace

// The database and the thread that writes to it: a scan hands its changes over in batches and
// goes on comparing while they are written.
class PrintStore::Database {
 public:
  Database(std::string path, std::function<void(const std::string&)> warn)
      : store_(std::move(path), std::move(warn)) {}
  // Flush empties the queue first. The stop is requested under queueMutex_, so the writer cannot
  // miss the notify between testing its condition and waiting; writer_ then joins as it goes.
  ~Database() {
    if (writer_.joinable()) {
      Flush();
      {
        const std::lock_guard lock(queueMutex_);
        writer_.request_stop();
      }
      ready_.notify_all();
    }
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool Open() {
    if (!store_.Open()) return false;
    usable_ = true;
    // The writer starts only once the store is open, so a failed Open leaves no thread.
    writer_ = std::jthread([this](const std::stop_token& stop) {
      ::pthread_setname_np(::pthread_self(), "print store");  // as top and perf show it
      WriteWhileRunning(stop);
    });
    return true;
  }

  // Read without a lock, so the scan's threads drop their changes cheaply once the store is given
  // up; WithStore keeps it in step.
  bool Usable() const { return usable_.load(); }

  // Changes are dropped without a word once the store is unusable. Add copies folder and name into
  // the list, so the caller's views may go after return.
  void Queue(const Change& change) {
    if (!Usable()) return;
    const std::lock_guard lock(queueMutex_);
    pending_.Add(change);
    // Notifies only as the count reaches kBatch exactly, once per batch, not for each change after
    // it.
    if (pending_.Size() == kBatch) ready_.notify_all();
  }

  // Waits until every change queued is written.
  void Flush() {
    std::unique_lock lock(queueMutex_);
    // While flushing_ is above zero, the writer writes whatever is pending without waiting out its
    // interval.
    ++flushing_;
    ready_.notify_all();
    // Also waits out a write already under way, so everything queued before the call has been
    // handed to the store on return.
    written_.wait(lock, [&] { return pending_.Empty() && !writing_; });
    --flushing_;
  }

  void DropQueued() {
    // A batch the writer has already taken is still written; waiting for it keeps that write from
    // landing after ForgetAll's deletes.
    std::unique_lock lock(queueMutex_);
    pending_.Clear();
    written_.wait(lock, [&] { return !writing_; });
  }

  // Runs `use` on the database, alone.
  template <typename Use>
  auto WithStore(Use use) {
    const std::lock_guard lock(storeMutex_);
    struct Update {
      Database& database;
      // Runs after `use` has returned, so a failure inside any call, which closes the store, shows
      // in Usable at once.
      ~Update() { database.usable_ = database.store_.Usable(); }
    } update{*this};
    return use(store_);
  }

 private:
  // The first wait ends only with a full batch, a flush with something to write, or a stop, so an
  // empty list here means a stop; queued changes are written before the thread ends.
  void WriteWhileRunning(const std::stop_token& stop) {
    ChangeList writing;
    std::unique_lock lock(queueMutex_);
    for (;;) {
      ready_.wait(lock, [&] {
        return pending_.Size() >= kBatch || (flushing_ > 0 && !pending_.Empty()) ||
               stop.stop_requested();
      });
      if (pending_.Empty()) return;
      // Writes come at most once per kWriteInterval: a batch that fills 200 ms after the last
      // write waits 800 ms more, and changes queued meanwhile join it. A flush or a stop cuts the
      // wait short.
      ready_.wait_until(lock, lastWrite_ + kWriteInterval,
                        [&] { return flushing_ > 0 || stop.stop_requested(); });
      // `writing` was cleared after the last write, so pending_ gets back an empty list that keeps
      // its blocks.
      std::swap(writing, pending_);  // the scan goes on filling the other list meanwhile
      writing_ = true;
      // The queue lock is let go for the write, so Queue and Flush are not held up by SQLite; only
      // storeMutex_ is held meanwhile.
      lock.unlock();
      WithStore([&](SqliteStore& store) { store.Write(writing); });
      // Only this thread touches `writing`, so it is cleared outside the lock.
      writing.Clear();
      lock.lock();
      writing_ = false;
      lastWrite_ = std::chrono::steady_clock::now();
      written_.notify_all();
    }
  }

  SqliteStore store_;
  std::mutex storeMutex_;
  std::atomic<bool> usable_{false};
  std::mutex queueMutex_;
  std::condition_variable ready_;
  std::condition_variable written_;
  ChangeList pending_;
  bool writing_ = false;
  int flushing_ = 0;  // callers waiting for everything to be written
  std::chrono::steady_clock::time_point lastWrite_;
  std::jthread writer_;  // last: it stops before the rest goes
};

bool PrintStore::Available() { return true; }

std::string PrintStore::DefaultPath() {
  // XDG_CACHE_HOME is used only when absolute, else HOME/.cache; with neither absolute the result
  // is empty.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return JoinPath(cache, "Corvane/prints.sqlite");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return JoinPath(home, ".cache/Corvane/prints.sqlite");
  return {};
}

std::unique_ptr<PrintStore> PrintStore::Open(const std::string& path,
                                             std::function<void(const std::string&)> warn) {
  auto database = std::make_unique<Database>(path, std::move(warn));
  // On failure the warning has already gone through `warn`, and the caller gets no store.
  if (!database->Open()) return nullptr;
  return std::unique_ptr<PrintStore>(new PrintStore(std::move(database)));
}

PrintStore::PrintStore(std::unique_ptr<Database> database) : database_(std::move(database)) {}

PrintStore::~PrintStore() = default;

bool PrintStore::Usable() const { return database_->Usable(); }

std::vector<std::string> PrintStore::FoldersBelow(std::string_view folder) {
  // The ids are dropped; callers get only paths, `folder` itself included when it has a row.
  if (!database_->Usable()) return {};
  std::vector<std::string> paths;
  for (auto& [id, path] :
       database_->WithStore([&](SqliteStore& store) { return store.FoldersBelow(folder); })) {
    paths.push_back(std::move(path));
  }
  return paths;
}

// Does not flush: changes still queued are not in the result.
std::vector<StoredFile> PrintStore::FilesIn(std::string_view folder) {
  if (!database_->Usable()) return {};
  return database_->WithStore([&](SqliteStore& store) { return store.FilesIn(folder); });
}

void PrintStore::Remember(std::string_view folder, std::string_view name,
                          const FileIdentity& identity, const FilePrints& prints) {
  // Goes on the queue, to be written later by the writer thread.
  database_->Queue({folder, name, identity, prints, false});
}

void PrintStore::Forget(std::string_view folder, std::string_view name) {
  database_->Queue({folder, name, {}, {}, true});
}

void PrintStore::ForgetBelow(std::string_view folder,
                             const std::function<bool(std::string_view folder)>& keep) {
  // Queued changes are written first, or one for a folder below could be written after the delete
  // and bring its row back.
  database_->Flush();
  database_->WithStore([&](SqliteStore& store) { store.ForgetBelow(folder, keep); });
}

void PrintStore::Flush() { database_->Flush(); }

void PrintStore::ForgetAll() {
  // Queued changes are thrown away rather than written, as the deletes would remove them anyway.
  database_->DropQueued();
  database_->WithStore([](SqliteStore& store) { store.ForgetAll(); });
}

std::int64_t PrintStore::FileCount() {
  // Flushed first, so the count takes in every change queued so far.
  database_->Flush();
  return database_->WithStore([](SqliteStore& store) { return store.FileCount(); });
}

}  // namespace corvane
