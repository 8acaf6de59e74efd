#pragma once

// The thin layer over the operating system that the walker and the comparison use. Paths and
// names are byte strings; nothing here follows a symbolic link.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/file_identity.h"

namespace corvane::platform {

enum class EntryKind {
  Unknown,  // the listing did not say; ask with Stat
  Directory,
  Regular,
  Other,  // symbolic link, FIFO, socket, device: never followed, never opened
};

struct DirectoryEntry {
  const char* name = nullptr;  // valid until the next call of Next
  std::size_t length = 0;
  EntryKind kind = EntryKind::Unknown;

  std::string_view Name() const { return {name, length}; }
};

struct NodeStatus {
  EntryKind kind = EntryKind::Unknown;
  FileIdentity identity;
  FileTime created;             // birth time, or the modification time where none is kept
  std::uint64_t mountId = 0;    // 0 when the system does not tell
  std::uint32_t linkCount = 0;  // names of the file; 0 when the system does not tell
};

// File attributes of the DOS family, where the file system keeps them.
struct DosAttributes {
  bool hidden = false;
  bool system = false;
};

// One open folder, listed in the order in which the system returns its entries.
class Directory {
 public:
  Directory() = default;

  // Opens a folder by path; a final symbolic link is not followed.
  static Directory Open(const std::string& path, std::error_code& error);
  // Opens a subfolder of this folder; a symbolic link is not followed.
  Directory OpenChild(const char* name, std::error_code& error) const;
  // Opens the folder that holds this one, through its "..", which is never a symbolic link.
  Directory OpenParent(std::error_code& error) const;

  bool IsOpen() const { return descriptor_.IsOpen(); }
  // False at the end of the listing or when it fails part way; ListingError tells which.
  bool Next(DirectoryEntry& entry);
  std::error_code ListingError() const { return listingError_; }

  // Facts about a child, without following a link or triggering an automount.
  bool StatChild(const char* name, NodeStatus& status) const;
  bool StatSelf(NodeStatus& status) const;

  // Whether files below this folder carry DOS attributes worth asking for.
  bool KeepsDosAttributes() const;
  DosAttributes DosAttributesOfChild(const char* name) const;

 private:
  int Descriptor() const { return descriptor_.Get(); }

  FileDescriptor descriptor_;
  std::error_code listingError_;
#ifdef _WIN32
  // Windows lists a folder by its path, while a handle on it (descriptor_) keeps it from being
  // moved or replaced. The entry last found stays in batch_ for the facts asked right after.
  struct SearchCloser {
    void operator()(void* search) const;
  };
  Directory(FileDescriptor descriptor, std::wstring path);
  static Directory OpenAt(std::wstring path, std::error_code& error);
  bool IsLastFound(const char* name) const;

  std::wstring path_;
  std::unique_ptr<void, SearchCloser> search_;
  std::unique_ptr<std::byte[]> batch_;
  std::string name_;           // the last entry's name as UTF-8
  bool firstWaiting_ = false;  // the search's first entry is found and not yet handed out
#else
  explicit Directory(FileDescriptor descriptor);

  // Entries are read from the system in batches into this buffer.
  std::unique_ptr<std::byte[]> batch_;
  std::size_t batchSize_ = 0;
  std::size_t batchPosition_ = 0;
#endif
};

// Facts about the node at a path, without following a link in its last part.
bool StatPath(const std::string& path, NodeStatus& status);

}  // namespace corvane::platform
