#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file_identity.h"
#include "engine/scan/content_compare.h"
#include "engine/store/stored_picture.h"

namespace corvane {

// A file as the store remembers it: its name in its folder, the identity it had when read, and
// its prints.
struct StoredFile {
  std::string name;
  FileIdentity identity;
  FilePrints prints;
};

// The prints of files read by earlier scans, kept in a database on disk so that a file is read
// once for as long as it stays unchanged. A stored print is worth nothing on its own: it is used
// only for a file whose whole identity (device, inode, size, modification and change times) is
// still the one it was stored with.
//
// Any failure (a corrupt or foreign file, a lock held too long, a folder that cannot be written)
// turns the store off for the rest of its life, with one warning; it then answers nothing and
// keeps nothing, so that a scan goes on as without it. Safe to call from several threads.
class PrintStore {
 public:
  // Whether this build keeps a store at all.
  static bool Available();
  // $XDG_CACHE_HOME/Corvane/prints.sqlite, or ~/.cache/Corvane/prints.sqlite.
  static std::string DefaultPath();

  // Opens the store at `path`, making it and its folder where missing. A file that is not a
  // store of this version is made anew. `warn` receives the one line said when the store is
  // given up, then or later.
  static std::unique_ptr<PrintStore> Open(const std::string& path,
                                          std::function<void(const std::string&)> warn);
  // Opens the store at DefaultPath(); none where this build keeps no store or no place is known.
  static std::unique_ptr<PrintStore> OpenDefault(std::function<void(const std::string&)> warn);
  ~PrintStore();
  PrintStore(const PrintStore&) = delete;
  PrintStore& operator=(const PrintStore&) = delete;

  bool Usable() const;
  // The folders at `folder` and below it that hold files remembered.
  std::vector<std::string> FoldersBelow(std::string_view folder);
  // Every file remembered in `folder`, by name.
  std::vector<StoredFile> FilesIn(std::string_view folder);
  // Remembers a file's prints, with those already kept for it while its identity is the same.
  void Remember(std::string_view folder, std::string_view name, const FileIdentity& identity,
                const FilePrints& prints);
  // The same for several files, handed over at once.
  void Remember(std::span<const LearntFile> files);
  void Forget(std::string_view folder, std::string_view name);
  // Forgets every file in these folders.
  void ForgetFolders(const std::vector<std::string>& folders);
  // Writes what is pending; it is also written about once a second.
  void Flush();
  // The pictures remembered in `folder`, and the folders at `folder` and below that hold any.
  std::vector<StoredPicture> PicturesIn(std::string_view folder);
  std::vector<std::string> PictureFoldersBelow(std::string_view folder);
  // Remembers decoded pictures, each in place of what was kept under its name; written at once.
  void RememberPictures(std::span<const LearntPicture> pictures);
  void ForgetPicture(std::string_view folder, std::string_view name);
  void ForgetPictureFolders(const std::vector<std::string>& folders);
  // Empties the store, pictures too.
  void ForgetAll();
  // How many files it remembers.
  std::int64_t FileCount();

  class Database;

 private:
  explicit PrintStore(std::unique_ptr<Database> database);

  std::unique_ptr<Database> database_;
};

}  // namespace corvane
