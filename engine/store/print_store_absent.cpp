#include "engine/store/print_store.h"

// A build without SQLite keeps no store: every scan reads what it compares.

namespace corvane {

class PrintStore::Database {};

bool PrintStore::Available() { return false; }

std::string PrintStore::DefaultPath() { return {}; }

// By value as in the real store, which keeps it.
// NOLINTBEGIN(performance-unnecessary-value-param)
std::unique_ptr<PrintStore> PrintStore::Open(const std::string& /*path*/,
                                             std::function<void(const std::string&)> /*warn*/) {
  // NOLINTEND(performance-unnecessary-value-param)
  return nullptr;
}

PrintStore::PrintStore(std::unique_ptr<Database> database) : database_(std::move(database)) {}
PrintStore::~PrintStore() = default;
bool PrintStore::Usable() const { return false; }
std::vector<std::string> PrintStore::FoldersBelow(std::string_view /*folder*/) { return {}; }
std::vector<StoredFile> PrintStore::FilesIn(std::string_view /*folder*/) { return {}; }
void PrintStore::Remember(std::string_view /*folder*/, std::string_view /*name*/,
                          const FileIdentity& /*identity*/, const FilePrints& /*prints*/) {}
void PrintStore::Remember(std::span<const LearntFile> /*files*/) {}
void PrintStore::Forget(std::string_view /*folder*/, std::string_view /*name*/) {}
void PrintStore::ForgetFolders(const std::vector<std::string>& /*folders*/) {}
void PrintStore::Flush() {}
std::vector<StoredPicture> PrintStore::PicturesIn(std::string_view /*folder*/) { return {}; }
std::vector<std::string> PrintStore::PictureFoldersBelow(std::string_view /*folder*/) { return {}; }
void PrintStore::RememberPictures(std::span<const LearntPicture> /*pictures*/) {}
void PrintStore::ForgetPicture(std::string_view /*folder*/, std::string_view /*name*/) {}
void PrintStore::ForgetPictureFolders(const std::vector<std::string>& /*folders*/) {}
void PrintStore::ForgetAll() {}
std::int64_t PrintStore::FileCount() { return 0; }

}  // namespace corvane
