#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/path.h"
#include "engine/store/picture_rows.h"
#include "engine/store/print_store.h"
#include "engine/store/print_store_changes.h"
#include "engine/store/print_store_folder.h"

namespace corvane {
namespace {

using print_store::Change;
using print_store::ChangeList;
using print_store::PackedChanges;

// Marks the file as ours, and says which layout it holds; any other is made anew. Version 3
// keeps the same values as 2, but a first block's print is now half of its 128-bit print.
constexpr int kApplicationId = 0x43725072;  // "CrPr"
constexpr int kLayoutVersion = 3;
// The writer takes the changes waiting once there are this many, and packs them.
constexpr std::size_t kBatch = 4096;
// The writer gathers changes this long before it writes them in one transaction: each
// transaction writes again every page of the folders' index it touched, and a scan learns its
// files in the order of their groups, from folders all over.
// A scan that is killed loses no more than this much of what it read.
constexpr std::chrono::milliseconds kWriteInterval{1000};
// Another scan's write is waited for this long; longer, and the store is given up.
constexpr int kBusyMilliseconds = 3000;
// A folder written more times than this is written again as one value, by the writer, once a
// scan has read it: each value costs every later scan a lookup.
constexpr int kMostValues = 8;

// Each write adds, for each folder it touches, one value that packs the changes to its files
// (see print_store_folder.h); a folder's files are its values made in turn.
constexpr const char* kLayout =
    "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY, folder BLOB NOT NULL,"
    " packed BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS changes_by_folder ON changes(folder);";

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The store's folder and those above it, private to the user where made.
bool MakeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT || path == "/") return false;
  return MakeFolders(ParentOf(path)) && (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST);
}

// Why a file of the store, or its folder, is not the user's alone; empty when it is. Another
// user who could write there could forge prints, and read the paths scanned.
std::string NotYoursAlone(const struct stat& facts, const std::string& what) {
  if (facts.st_uid != ::geteuid()) return what + " belongs to another user";
  if ((facts.st_mode & (S_IWGRP | S_IWOTH)) != 0) return what + " may be written by other users";
  return {};
}

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_blob64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT);
}

std::string_view BytesOf(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  const int size = sqlite3_column_bytes(row, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// The database itself; used by one thread at a time.
class SqliteStore {
 public:
  // An exclusive lock on a file beside the store, waited for a moment at most.
  class OpeningLock {
   public:
    OpeningLock(int folder, const std::string& name)
        : descriptor_(::openat(folder, name.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               S_IRUSR | S_IWUSR)) {
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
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
      : path_(std::move(path)), name_(NameOf(path_)), warn_(std::move(warn)) {}

  bool Open() {
    const std::string folder = ParentOf(path_);
    if (!MakeFolders(folder)) return GiveUp("its folder cannot be made: " + Reason(errno));
    if (!OpenFolder(folder)) return false;
    // Two scans starting at once: one checks or makes the file while the other waits, so that
    // neither takes the other's half-made file for a damaged one.
    if (const std::string why = Refusal(name_ + ".lock"); !why.empty()) return GiveUp(why);
    const OpeningLock lock(folder_.Get(), name_ + ".lock");
    if (!lock.Opened()) return GiveUp("it cannot be written: " + Reason(errno));
    if (!lock.Held()) return GiveUp("it is locked by another scan");
    return OpenLocked();
  }

  bool OpenLocked() {
    for (const char* ending : {"", "-wal", "-shm"}) {
      if (const std::string why = Refusal(name_ + ending); !why.empty()) return GiveUp(why);
    }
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

  // The folder's files; `crowded` says that it holds more values than it should.
  std::vector<StoredFile> FilesIn(std::string_view folder, bool& crowded) {
    int values = 0;
    std::vector<StoredFile> files = Read(folder, values);
    crowded = values > kMostValues;
    return files;
  }

  // Writes the changes in one transaction, one value for each folder, after writing each of
  // `crowded` again as one value.
  void Write(const PackedChanges& changes, const std::vector<std::string>& crowded) {
    if (!Usable() || (changes.Empty() && crowded.empty())) return;
    InTransaction([&] {
      return std::all_of(crowded.begin(), crowded.end(),
                         [&](const std::string& folder) { return Merge(folder); }) &&
             changes.Each([&](std::string_view folder, std::string_view packed) {
               return Add(folder, packed);
             });
    });
  }

  std::vector<std::string> FoldersBelow(std::string_view folder) {
    std::vector<std::string> folders;
    if (!Usable()) return folders;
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
      folders.emplace_back(BytesOf(select, 0));
    }
    sqlite3_reset(select);
    if (step != SQLITE_DONE) {
      Fail(step);
      folders.clear();
    }
    return folders;
  }

  void ForgetFolders(const std::vector<std::string>& folders) {
    if (!Usable()) return;
    InTransaction([&] {
      for (const std::string& folder : folders) {
        if (!Drop(folder)) return false;
      }
      return true;
    });
  }

  void ForgetAll() {
    if (!Usable()) return;
    const int result =
        sqlite3_exec(connection_.get(), "DELETE FROM changes;", nullptr, nullptr, nullptr);
    if (Checked(result)) Checked(pictures_.ForgetAll());
  }

  std::vector<StoredPicture> PicturesIn(std::string_view folder) {
    std::vector<StoredPicture> pictures;
    if (Usable() && !Checked(pictures_.In(folder, pictures))) pictures.clear();
    return pictures;
  }

  std::vector<std::string> PictureFoldersBelow(std::string_view folder) {
    std::vector<std::string> folders;
    if (Usable() && !Checked(pictures_.FoldersBelow(folder, folders))) folders.clear();
    return folders;
  }

  void RememberPictures(std::span<const LearntPicture> pictures) {
    if (!Usable() || pictures.empty()) return;
    InTransaction([&] {
      return std::all_of(pictures.begin(), pictures.end(), [&](const LearntPicture& picture) {
        return Checked(pictures_.Put(picture));
      });
    });
  }

  void ForgetPicture(std::string_view folder, std::string_view name) {
    if (Usable()) Checked(pictures_.Forget(folder, name));
  }

  void ForgetPictureFolders(const std::vector<std::string>& folders) {
    if (!Usable() || folders.empty()) return;
    InTransaction([&] {
      return std::all_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return Checked(pictures_.ForgetFolder(folder));
      });
    });
  }

  std::int64_t FileCount() {
    if (!Usable()) return 0;
    sqlite3_stmt* select = all_.get();
    sqlite3_reset(select);
    std::int64_t count = 0;
    std::string folder;
    std::vector<StoredFile> files;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      if (BytesOf(select, 0) != folder) {
        count += static_cast<std::int64_t>(files.size());
        files.clear();
        folder = BytesOf(select, 0);
      }
      files = MadeBy(std::move(files), select, 1);
    }
    sqlite3_reset(select);
    if (step != SQLITE_DONE) {
      Fail(step);
      return 0;
    }
    return count + static_cast<std::int64_t>(files.size());
  }

 private:
  static std::string Reason(int error) { return std::generic_category().message(error); }

  // The folder is followed where it is a link, as those above it are, but must be the user's
  // alone: its names then stay what they were checked to be. SQLite, told not to follow links,
  // refuses a path through any: it is given the folder's own path.
  bool OpenFolder(const std::string& folder) {
    folder_ = platform::FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat facts {};
    if (!folder_.IsOpen() || ::fstat(folder_.Get(), &facts) != 0) {
      return GiveUp("its folder cannot be opened: " + Reason(errno));
    }
    if (const std::string why = NotYoursAlone(facts, "its folder"); !why.empty()) {
      return GiveUp(why);
    }
    const std::unique_ptr<char, FreeDeleter> real(::realpath(folder.c_str(), nullptr));
    struct stat found {};
    if (!real || ::stat(real.get(), &found) != 0) {
      return GiveUp("its folder cannot be opened: " + Reason(errno));
    }
    if (found.st_dev != facts.st_dev || found.st_ino != facts.st_ino) {
      return GiveUp("its folder was moved while it was opened");
    }
    openedPath_ = JoinPath(real.get(), name_);
    return true;
  }

  // Why the store's file of this name, where there is one, may not be used; empty when it may.
  // A FIFO would hold the scan forever, and a link would have the store kept elsewhere.
  std::string Refusal(const std::string& name) const {
    struct stat facts {};
    if (::fstatat(folder_.Get(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? std::string() : name + " cannot be looked at: " + Reason(errno);
    }
    if (S_ISLNK(facts.st_mode)) return name + " is a symbolic link";
    if (!S_ISREG(facts.st_mode)) return name + " is not a regular file";
    return NotYoursAlone(facts, name);
  }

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
    pictures_.Close();
    filesIn_.reset();
    add_.reset();
    drop_.reset();
    below_.reset();
    all_.reset();
    connection_.reset();
  }

  // Gives the store up for the rest of this run; a damaged file is removed, so that the next
  // run makes it anew.
  void Fail(int result) {
    const int code = result & 0xff;
    const std::string why = sqlite3_errstr(result);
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
    const platform::FileDescriptor file(
        ::openat(folder_.Get(), name_.c_str(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return file.IsOpen();
  }

  // A file shorter than its header says, while no log holds the rest: SQLite would only find
  // out at the first page missing, part way through a scan.
  bool LooksCut() const {
    struct stat facts {};
    if (::fstatat(folder_.Get(), (name_ + "-wal").c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0) {
      return false;
    }
    const platform::FileDescriptor file(
        ::openat(folder_.Get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen()) return false;
    unsigned char header[100];
    const ssize_t count = ::read(file.Get(), header, sizeof header);
    const bool known = ::fstat(file.Get(), &facts) == 0;
    if (!known || facts.st_size == 0) return false;
    if (count != static_cast<ssize_t>(sizeof header)) return true;
    const auto bigEndian = [&](int at, int bytes) {
      std::uint32_t value = 0;
      for (int i = 0; i < bytes; ++i) value = (value << 8U) | header[at + i];
      return value;
    };
    // The page count is valid while the two change counters agree.
    if (bigEndian(24, 4) != bigEndian(92, 4)) return false;
    const std::uint32_t pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    return facts.st_size < static_cast<off_t>(pageSize) * bigEndian(28, 4);
  }

  void RemoveFiles() const {
    for (const char* ending : {"", "-wal", "-shm"}) {
      ::unlinkat(folder_.Get(), (name_ + ending).c_str(), 0);
    }
  }

  bool Connect(std::string& problem) {
    sqlite3* opened = nullptr;
    int result = sqlite3_open_v2(openedPath_.c_str(), &opened,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
    connection_.reset(opened);
    if (result != SQLITE_OK) {
      problem = "cannot be opened: " + std::string(sqlite3_errstr(result));
      return false;
    }
    sqlite3_busy_timeout(opened, kBusyMilliseconds);
    sqlite3_extended_result_codes(opened, 1);
    // The log is copied into the file by a later write, on the writer's thread, not while the
    // scan that is done waits for it: copying a first scan's log of /usr took 80 ms or more.
    sqlite3_db_config(opened, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
    // Pages of 16 KiB: the log takes a page in two writes, and a first scan of /usr writes 13 MB
    // of it; with pages of 4 KiB that was 6,400 system calls, 1.5 % of the scan's time.
    if (fresh && !Exec("PRAGMA page_size=16384;", problem)) return false;
    // The log is copied into the file once it holds 2,048 pages (32 MiB), and cut back to 8 MiB.
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=2048; "
              "PRAGMA journal_size_limit=8388608; PRAGMA cache_size=-2048;",
              problem))
      return false;
    if (fresh && !Exec(std::string("BEGIN IMMEDIATE;") + kLayout +
                           "PRAGMA application_id=" + std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kLayoutVersion) + "; COMMIT;",
                       problem)) {
      return false;
    }
    return Prepare(problem);
  }

  int Pragma(const char* name, int& result) {
    Statement statement = PrepareOne(std::string("PRAGMA ") + name, result);
    if (!statement) return 0;
    result = sqlite3_step(statement.get());
    const int value = result == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
    if (result == SQLITE_ROW || result == SQLITE_DONE) result = SQLITE_OK;
    return value;
  }

  bool Empty(int& result) {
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
    const std::pair<Statement*, const char*> all[] = {
        {&filesIn_, "SELECT packed FROM changes WHERE folder = ?1 ORDER BY id"},
        {&add_, "INSERT INTO changes(folder, packed) VALUES(?1, ?2)"},
        {&drop_, "DELETE FROM changes WHERE folder = ?1"},
        {&below_,
         "SELECT DISTINCT folder FROM changes WHERE folder = ?1 OR (folder >= ?2 AND folder < ?3)"},
        {&all_, "SELECT folder, packed FROM changes ORDER BY folder, id"},
    };
    for (const auto& [statement, text] : all) {
      *statement = PrepareOne(text, result);
      if (result != SQLITE_OK) {
        problem = "cannot be read: " + std::string(sqlite3_errstr(result));
        return false;
      }
    }
    result = pictures_.Open(connection_.get());
    if (result != SQLITE_OK) problem = "cannot be read: " + std::string(sqlite3_errstr(result));
    return result == SQLITE_OK;
  }

  // Whether a step went well; a failure gives the store up.
  bool Checked(int result) {
    if (result == SQLITE_OK) return true;
    Fail(result);
    return false;
  }

  bool Step(sqlite3_stmt* statement) {
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (result == SQLITE_DONE) return true;
    Fail(result);
    return false;
  }

  bool Add(std::string_view folder, std::string_view packed) {
    sqlite3_stmt* add = add_.get();
    sqlite3_reset(add);
    BindText(add, 1, folder);
    sqlite3_bind_blob64(add, 2, packed.data(), packed.size(), SQLITE_STATIC);
    return Step(add);
  }

  bool Drop(std::string_view folder) {
    sqlite3_stmt* drop = drop_.get();
    sqlite3_reset(drop);
    BindText(drop, 1, folder);
    return Step(drop);
  }

  // `files` with the changes in the row's `column` made to them; a value of another kind was not
  // written by a scan, and changes nothing.
  static std::vector<StoredFile> MadeBy(std::vector<StoredFile> files, sqlite3_stmt* row,
                                        int column) {
    if (sqlite3_column_type(row, column) != SQLITE_BLOB) return files;
    return print_store::Apply(std::move(files), print_store::Unpack(BytesOf(row, column)));
  }

  // The folder's files, from the `values` written for it.
  std::vector<StoredFile> Read(std::string_view folder, int& values) {
    std::vector<StoredFile> files;
    if (!Usable()) return files;
    sqlite3_stmt* select = filesIn_.get();
    sqlite3_reset(select);
    BindText(select, 1, folder);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
      files = MadeBy(std::move(files), select, 0);
      ++values;
    }
    sqlite3_reset(select);
    if (step != SQLITE_DONE) {
      Fail(step);
      files.clear();
    }
    return files;
  }

  // Writes the folder's files again as one value. Within a write's transaction: what another
  // scan added since this one read the folder stays.
  bool Merge(std::string_view folder) {
    int values = 0;
    const std::vector<StoredFile> files = Read(folder, values);
    if (!Usable() || !Drop(folder)) return false;
    return files.empty() || Add(folder, print_store::Pack(print_store::AsChanges(files)));
  }

  // Runs `body` in one write transaction; a failure gives the store up.
  template <typename Body>
  void InTransaction(Body body) {
    int result = sqlite3_exec(connection_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
      Fail(result);
      return;
    }
    if (!body()) return;  // given up, which rolls it back
    result = sqlite3_exec(connection_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result);
  }

  const std::string path_;  // as the user knows it
  const std::string name_;
  const std::function<void(const std::string&)> warn_;
  platform::FileDescriptor folder_;
  std::string openedPath_;  // through no link
  bool warned_ = false;
  Connection connection_;
  Statement filesIn_;
  Statement add_;
  Statement drop_;
  Statement below_;
  Statement all_;
  print_store::PictureRows pictures_;
};

}  // namespace

// The database and the thread that writes to it: a scan hands its changes over in batches and
// goes on comparing while they are written.
class PrintStore::Database {
 public:
  Database(std::string path, std::function<void(const std::string&)> warn)
      : store_(std::move(path), std::move(warn)) {}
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
    writer_ = std::jthread([this](const std::stop_token& stop) {
      ::pthread_setname_np(::pthread_self(), "print store");  // as top and perf show it
      WriteWhileRunning(stop);
    });
    return true;
  }

  bool Usable() const { return usable_.load(); }

  void Queue(const Change& change) {
    QueueAll(1, [&](ChangeList& pending) { pending.Add(change); });
  }

  void Queue(std::span<const LearntFile> files) {
    QueueAll(files.size(), [&](ChangeList& pending) {
      for (const LearntFile& file : files) {
        pending.Add({file.folder, file.name, file.identity, file.prints, false});
      }
    });
  }

  // Has the folder written again as one value with the next write.
  void QueueMerge(std::string_view folder) {
    if (!Usable()) return;
    const std::lock_guard lock(queueMutex_);
    if (Idle()) {
      oldest_ = std::chrono::steady_clock::now();
      ready_.notify_all();
    }
    crowded_.emplace_back(folder);
  }

  // Waits until every change queued is written.
  void Flush() {
    std::unique_lock lock(queueMutex_);
    ++flushing_;
    ready_.notify_all();
    written_.wait(lock, [&] { return Idle(); });
    --flushing_;
  }

  // Runs `use` on the database, alone.
  template <typename Use>
  auto WithStore(Use use) {
    const std::lock_guard lock(storeMutex_);
    struct Update {
      Database& database;
      ~Update() { database.usable_ = database.store_.Usable(); }
    } update{*this};
    return use(store_);
  }

 private:
  // Adds `count` changes to those waiting, under one lock.
  template <typename AddTo>
  void QueueAll(std::size_t count, AddTo add) {
    if (!Usable() || count == 0) return;
    const std::lock_guard lock(queueMutex_);
    if (Idle()) {
      oldest_ = std::chrono::steady_clock::now();
      ready_.notify_all();  // the time to write it runs from now
    }
    const bool belowBatch = pending_.Size() < kBatch;
    add(pending_);
    if (belowBatch && pending_.Size() >= kBatch) ready_.notify_all();
  }

  // Nothing waits to be written. Under queueMutex_.
  bool Idle() const { return pending_.Empty() && crowded_.empty() && !writing_ && !holding_; }

  // Takes the changes waiting in batches and packs them while the scan goes on filling the other
  // list, and writes what it packed once the oldest change has waited kWriteInterval.
  void WriteWhileRunning(const std::stop_token& stop) {
    ChangeList taken;
    PackedChanges packed;
    std::vector<std::string> crowded;
    std::unique_lock lock(queueMutex_);
    for (;;) {
      ready_.wait(lock, [&] { return !Idle() || stop.stop_requested(); });
      if (Idle()) return;
      const auto due = oldest_ + kWriteInterval;
      ready_.wait_until(lock, due, [&] {
        return pending_.Size() >= kBatch || flushing_ > 0 || stop.stop_requested();
      });
      const bool write =
          flushing_ > 0 || stop.stop_requested() || std::chrono::steady_clock::now() >= due;
      std::swap(taken, pending_);
      if (write) std::swap(crowded, crowded_);
      writing_ = true;
      lock.unlock();
      packed.Add(taken);
      taken.Clear();
      if (write) {
        WithStore([&](SqliteStore& store) { store.Write(packed, crowded); });
        packed.Clear();
        crowded.clear();
      }
      lock.lock();
      writing_ = false;
      holding_ = !packed.Empty();
      // What came while writing waits from now.
      if (write) oldest_ = std::chrono::steady_clock::now();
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
  std::vector<std::string> crowded_;  // folders to write again as one value
  bool writing_ = false;
  bool holding_ = false;  // the writer holds changes packed, not yet written
  int flushing_ = 0;      // callers waiting for everything to be written
  std::chrono::steady_clock::time_point oldest_;  // when the oldest change not written came
  std::jthread writer_;                           // last: it stops before the rest goes
};

bool PrintStore::Available() { return true; }

std::string PrintStore::DefaultPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return JoinPath(cache, "Corvane/prints.sqlite");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return JoinPath(home, ".cache/Corvane/prints.sqlite");
  return {};
}

std::unique_ptr<PrintStore> PrintStore::Open(const std::string& path,
                                             std::function<void(const std::string&)> warn) {
  auto database = std::make_unique<Database>(path, std::move(warn));
  if (!database->Open()) return nullptr;
  return std::unique_ptr<PrintStore>(new PrintStore(std::move(database)));
}

PrintStore::PrintStore(std::unique_ptr<Database> database) : database_(std::move(database)) {}

PrintStore::~PrintStore() = default;

bool PrintStore::Usable() const { return database_->Usable(); }

std::vector<std::string> PrintStore::FoldersBelow(std::string_view folder) {
  if (!database_->Usable()) return {};
  return database_->WithStore([&](SqliteStore& store) { return store.FoldersBelow(folder); });
}

std::vector<StoredFile> PrintStore::FilesIn(std::string_view folder) {
  if (!database_->Usable()) return {};
  bool crowded = false;
  std::vector<StoredFile> files =
      database_->WithStore([&](SqliteStore& store) { return store.FilesIn(folder, crowded); });
  // Written by the writer, so that a scan's reading never waits for a write lock.
  if (crowded) database_->QueueMerge(folder);
  return files;
}

void PrintStore::Remember(std::string_view folder, std::string_view name,
                          const FileIdentity& identity, const FilePrints& prints) {
  database_->Queue({folder, name, identity, prints, false});
}

void PrintStore::Remember(std::span<const LearntFile> files) { database_->Queue(files); }

void PrintStore::Forget(std::string_view folder, std::string_view name) {
  database_->Queue({folder, name, {}, {}, true});
}

void PrintStore::ForgetFolders(const std::vector<std::string>& folders) {
  database_->Flush();
  database_->WithStore([&](SqliteStore& store) { store.ForgetFolders(folders); });
}

void PrintStore::Flush() { database_->Flush(); }

std::vector<StoredPicture> PrintStore::PicturesIn(std::string_view folder) {
  if (!database_->Usable()) return {};
  return database_->WithStore([&](SqliteStore& store) { return store.PicturesIn(folder); });
}

std::vector<std::string> PrintStore::PictureFoldersBelow(std::string_view folder) {
  if (!database_->Usable()) return {};
  return database_->WithStore(
      [&](SqliteStore& store) { return store.PictureFoldersBelow(folder); });
}

void PrintStore::RememberPictures(std::span<const LearntPicture> pictures) {
  if (!database_->Usable()) return;
  database_->WithStore([&](SqliteStore& store) { store.RememberPictures(pictures); });
}

void PrintStore::ForgetPicture(std::string_view folder, std::string_view name) {
  if (!database_->Usable()) return;
  database_->WithStore([&](SqliteStore& store) { store.ForgetPicture(folder, name); });
}

void PrintStore::ForgetPictureFolders(const std::vector<std::string>& folders) {
  if (!database_->Usable()) return;
  database_->WithStore([&](SqliteStore& store) { store.ForgetPictureFolders(folders); });
}

void PrintStore::ForgetAll() {
  database_->Flush();  // what waits goes too
  database_->WithStore([](SqliteStore& store) { store.ForgetAll(); });
}

std::int64_t PrintStore::FileCount() {
  database_->Flush();
  return database_->WithStore([](SqliteStore& store) { return store.FileCount(); });
}

}  // namespace corvane
