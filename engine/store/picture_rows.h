#pragma once

// The print store's table of pictures: what a decode gave, by folder and name, with the identity
// the picture had then. Beside the table of file prints, in the same database.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/stored_picture.h"

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::print_store {

class PictureRows {
 public:
  // Each call gives SQLite's result code: SQLITE_OK (0) when it went well.
  // Makes the table where missing and prepares the statements.
  int Open(sqlite3* connection);
  void Close();

  // The rows of the features' current version in `folder`.
  int In(std::string_view folder, std::vector<StoredPicture>& pictures);
  int FoldersBelow(std::string_view folder, std::vector<std::string>& folders);
  // Within the caller's transaction.
  int Put(const LearntPicture& picture);
  int Forget(std::string_view folder, std::string_view name);
  int ForgetFolder(std::string_view folder);
  int ForgetAll();

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  sqlite3* connection_ = nullptr;
  Statement in_;
  Statement below_;
  Statement put_;
  Statement forget_;
  Statement forgetFolder_;
};

}  // namespace corvane::print_store
