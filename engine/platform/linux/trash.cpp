#include "engine/platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/platform/check_result.h"
#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/aside_journal.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/same_content.h"
#include "engine/platform/linux/system_calls.h"
#include "engine/platform/linux/write_all.h"
#include "engine/platform/path.h"
#include "engine/platform/trash_folders.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;
// How many numbered forms of one name are tried before the trash is taken for full of it.
constexpr int kMostNumbers = 10000;

// The folder that holds `path`; "/" for "/" itself.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a folder and the folders above it that are missing, private to the user.
bool MakeFolders(const std::string& path) {
  if (::mkdir(path.c_str(), kPrivateFolder) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT || path == "/") return false;
  return MakeFolders(ParentOf(path)) &&
         (::mkdir(path.c_str(), kPrivateFolder) == 0 || errno == EEXIST);
}

// A subfolder, created private when missing; never through a symbolic link.
FileDescriptor OpenOrMakeFolder(int parent, const char* name) {
  if (::mkdirat(parent, name, kPrivateFolder) != 0 && errno != EEXIST) return {};
  return FileDescriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The highest folder above `folder`, itself included, that is still on `device`.
std::string TopFolderOf(const std::string& folder, std::uint64_t device) {
  std::string top = folder;
  while (top != "/") {
    const std::string parent = ParentOf(top);
    struct stat facts {};
    if (::lstat(parent.c_str(), &facts) != 0 || facts.st_dev != device) break;
    top = parent;
  }
  return top;
}

// Bytes that a URL may hold as they are; every other byte is written %XX.
bool KeptInUrl(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~' ||
         byte == '/';
}

std::string PercentEncoded(std::string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInUrl(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string TrashInfo(const std::string& path) {
  return "[Trash Info]\nPath=" + PercentEncoded(path) + "\nDeletionDate=" + LocalTimeNow() + "\n";
}

// The trash of one file system: its "files" and "info" folders.
struct Bin {
  std::string folder;        // the trash folder itself
  std::uint64_t device = 0;  // and its node
  std::uint64_t inode = 0;
  std::string pathsBelow;  // info paths are written relative to this folder; empty: absolute
  FileDescriptor files;
  FileDescriptor info;
  std::error_code error;  // why there is none, when the folders are not open

  bool IsUsable() const { return files.IsOpen() && info.IsOpen(); }
};

}  // namespace

class Trash::Places {
 public:
  explicit Places(std::string homeTrash) : homeTrash_(std::move(homeTrash)) {}

  Bin& BinFor(const std::string& folder, std::uint64_t device) {
    const auto found = bins_.find(device);
    if (found != bins_.end()) return found->second;
    Bin& bin = bins_[device];
    if (device == HomeDevice()) {
      OpenHomeBin(bin);
    } else {
      OpenTopBin(bin, TopFolderOf(folder, device));
    }
    return bin;
  }

 private:
  // The device of the user's data folder, or of the nearest folder above it that exists.
  std::uint64_t HomeDevice() {
    if (!homeDevice_) {
      homeDevice_ = ~std::uint64_t{0};
      for (std::string path = homeTrash_; !path.empty(); path = ParentOf(path)) {
        struct stat facts {};
        if (::stat(path.c_str(), &facts) == 0) {
          homeDevice_ = facts.st_dev;
          break;
        }
        if (path == "/") break;
      }
    }
    return *homeDevice_;
  }

  void OpenHomeBin(Bin& bin) const {
    bin.folder = homeTrash_;
    if (homeTrash_.empty() || !MakeFolders(homeTrash_)) {
      bin.error = homeTrash_.empty() ? std::make_error_code(std::errc::no_such_file_or_directory)
                                     : LastError();
      return;
    }
    OpenFilesAndInfo(
        bin, FileDescriptor(::open(homeTrash_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  }

  // $topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit, else
  // $topdir/.Trash-$uid.
  static void OpenTopBin(Bin& bin, const std::string& top) {
    bin.pathsBelow = top;
    const std::string uid = std::to_string(::getuid());
    const std::string shared = JoinPath(top, ".Trash");
    struct stat facts {};
    if (::lstat(shared.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
        (facts.st_mode & S_ISVTX) != 0) {
      const FileDescriptor sharedFolder(
          ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sharedFolder.IsOpen()) {
        bin.folder = JoinPath(shared, uid);
        OpenFilesAndInfo(bin, OpenOrMakeFolder(sharedFolder.Get(), uid.c_str()));
        if (bin.IsUsable()) return;
      }
    }
    const FileDescriptor topFolder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bin.folder = JoinPath(top, ".Trash-" + uid);
    OpenFilesAndInfo(bin, topFolder.IsOpen()
                              ? OpenOrMakeFolder(topFolder.Get(), (".Trash-" + uid).c_str())
                              : FileDescriptor());
  }

  static void OpenFilesAndInfo(Bin& bin, FileDescriptor trash) {
    if (trash.IsOpen()) {
      struct stat facts {};
      if (::fstat(trash.Get(), &facts) != 0) {
        bin.error = LastError();
        return;
      }
      // Another user's folder is not this user's trash.
      if (facts.st_uid != ::getuid()) {
        bin.error = std::make_error_code(std::errc::permission_denied);
        return;
      }
      bin.device = facts.st_dev;
      bin.inode = facts.st_ino;
      bin.files = OpenOrMakeFolder(trash.Get(), "files");
      if (bin.files.IsOpen()) bin.info = OpenOrMakeFolder(trash.Get(), "info");
    }
    if (!bin.IsUsable()) {
      bin.error = LastError();
      bin.files = {};
      bin.info = {};
    }
  }

  std::string homeTrash_;
  std::optional<std::uint64_t> homeDevice_;
  std::unordered_map<std::uint64_t, Bin> bins_;
};

Trash::Trash() : Trash(HomeTrashFolder()) {}
Trash::Trash(std::string homeTrash) : places_(std::make_unique<Places>(std::move(homeTrash))) {}
Trash::~Trash() = default;

namespace {

std::string InfoPath(const Bin& bin, const std::string& path) {
  if (bin.pathsBelow.empty()) return path;
  if (bin.pathsBelow == "/") return path.substr(1);
  return path.substr(bin.pathsBelow.size() + 1);
}

constexpr std::string_view kInfoEnding = ".trashinfo";
// The longest name a folder entry holds on the file systems met here.
constexpr std::size_t kLongestName = 255;

// The first `size` bytes of `text`, less any part of a character cut in two.
std::string WholeCharacters(const std::string& text, std::size_t size) {
  if (size >= text.size()) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

// The name's `number`th form in the trash: "foo.txt", "foo.2.txt", "foo.3.txt", ... The part
// before the extension is shortened where the form, or its note's name in "info", would be too
// long for a folder entry; the note keeps the full path.
std::string NumberedName(const std::string& name, int number) {
  const std::size_t longest = kLongestName - kInfoEnding.size();
  const std::string suffix = number < 2 ? "" : "." + std::to_string(number);
  const std::size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  std::string stem = hasExtension ? name.substr(0, dot) : name;
  std::string extension = hasExtension ? name.substr(dot) : "";
  if (stem.size() + suffix.size() + extension.size() <= longest) return stem + suffix + extension;
  // An extension too long to leave room for the rest is no extension.
  if (extension.size() + suffix.size() >= longest / 2) {
    stem = name;
    extension.clear();
  }
  return WholeCharacters(stem, longest - suffix.size() - extension.size()) + suffix + extension;
}

// Writes the ".trashinfo" of the name, if that name is free in "info"; false with errno set. The
// note is written whole under the private name `aside` first: a note under its own name is never
// cut short, even by a kill, and one under `aside` is known as this clean-up's at the next start.
bool ClaimInfo(const Bin& bin, const std::string& trashName, const std::string& info,
               const std::string& aside, std::uint64_t device) {
  const FileDescriptor written(::openat(
      bin.info.Get(), aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!written.IsOpen()) return false;
  if (WriteAll(written.Get(), info) && GiveName(bin.info.Get(), aside, bin.info.Get(),
                                                trashName + std::string(kInfoEnding), device)) {
    return true;
  }
  const int saved = errno;
  sys::UnlinkAt(bin.info.Get(), aside.c_str(), 0);
  errno = saved;
  return false;
}

void ForgetInfo(const Bin& bin, const std::string& trashName) {
  sys::UnlinkAt(bin.info.Get(), (trashName + std::string(kInfoEnding)).c_str(), 0);
}

// Why the copy just moved into the trash as `trashName` must go back; nothing when it may stay.
std::optional<TrashResult> RefusalInTrash(int files, const std::string& trashName,
                                          const ScannedCopy& copy, const ScannedCopy& kept,
                                          const ReadLease& lease, OpenFolders& open) {
  // What moved is what stood under the name in that moment: it must be the file checked.
  const CopyCheck moved = CheckInFolder(files, trashName, copy.identity, Match::SameNode);
  if (moved.state != CopyState::AsScanned) return ResultOfCheck<TrashResult>(moved);
  // With the copy gone from its name, a kept copy that was the same file seen through another
  // mount is gone from its path too.
  const CopyCheck keptCheck = CheckKeptStays(kept, open);
  if (keptCheck.state != CopyState::AsScanned) {
    return TrashResult{TrashOutcome::KeptChanged, keptCheck.error, {}, {}};
  }
  const CopyCheck same = SameContentAsKept(files, trashName, copy, kept, lease, open);
  if (same.state != CopyState::AsScanned) return ResultOfCheck<TrashResult>(same);
  // Opened for writing since its check: an edit may have landed before our rename hid it.
  if (lease.Broken()) return TrashResult{TrashOutcome::Changed, {}, {}, {}};
  return std::nullopt;
}

}  // namespace

TrashResult Trash::MoveToTrash(const ScannedCopy& copy, const ScannedCopy& kept,
                               OpenFolders* open) {
  OpenFolders ownFolders;
  OpenFolders& folders = open != nullptr ? *open : ownFolders;
  // The copy is checked right before it moves, once its note is written.
  CopyCheck failure;
  const int opened = OpenFolder(copy.folder, folders, failure);
  if (opened < 0) return ResultOfCheck<TrashResult>(failure);
  TrashResult result = MoveCheckedToTrash(copy, opened, kept, folders);
  if (result.outcome != TrashOutcome::Trashed) CloseAll(folders);
  return result;
}

TrashResult Trash::MoveCheckedToTrash(const ScannedCopy& copy, int opened, const ScannedCopy& kept,
                                      OpenFolders& open) {
  const std::string& name = copy.name;
  const FileIdentity& expected = copy.identity;
  // The desktop restores from the note alone, so the note's path does not depend on the folder
  // in which corvane was started. The folder holds no link, so ".." can be taken away by text.
  std::string absolute = copy.folder;
  if (!absolute.starts_with('/')) {
    std::error_code unknown;
    const fs::path full = fs::absolute(copy.folder, unknown);
    if (unknown) return {TrashOutcome::SystemRefused, unknown, {}, {}};
    absolute = full.string();
  }
  absolute = ScanRootOf(fs::path(absolute).lexically_normal().string());
  Bin& bin = places_->BinFor(absolute, expected.device);
  if (!bin.IsUsable()) {
    return {TrashOutcome::NoTrash, bin.error, {}, {}};
  }
  TrashStep step{bin.folder,
                 bin.device,
                 bin.inode,
                 {},
                 JoinPath(absolute, name),
                 TrashInfo(InfoPath(bin, JoinPath(absolute, name))),
                 PrivateName()};
  // Numbers go up only: a name taken in "files" or "info" is never tried twice.
  for (int number = 1; number <= kMostNumbers; ++number) {
    const std::string trashName = NumberedName(name, number);
    step.trashName = trashName;
    const AsideNote note = NoteTrash(step, opened, expected);
    if (!note) return {TrashOutcome::SystemRefused, note.Error(), {}, {}};
    if (!ClaimInfo(bin, trashName, step.note, step.noteAside, expected.device)) {
      if (errno == EEXIST) continue;
      return {TrashOutcome::SystemRefused, LastError(), {}, {}};
    }
    ReadLease lease;
    const CopyCheck recheck = LeaseAndCheck(opened, name, expected, lease);
    if (recheck.state != CopyState::AsScanned) {
      ForgetInfo(bin, trashName);
      return ResultOfCheck<TrashResult>(recheck);
    }
    if (!RenameWithoutReplacing(opened, name, bin.files.Get(), trashName, expected.device)) {
      const std::error_code error = LastError();
      ForgetInfo(bin, trashName);
      // A file left in the trash without its info holds that name; the next number is tried.
      if (error == std::errc::file_exists) continue;
      return {TrashOutcome::SystemRefused, error, {}, {}};
    }
    const std::string trashedAs = JoinPath(JoinPath(bin.folder, "files"), trashName);
    std::optional<TrashResult> refusal =
        RefusalInTrash(bin.files.Get(), trashName, copy, kept, lease, open);
    if (!refusal) return {TrashOutcome::Trashed, {}, trashedAs, {}};
    TrashResult& refused = *refusal;
    if (GiveName(bin.files.Get(), trashName, opened, name, expected.device) || errno == ENOENT) {
      ForgetInfo(bin, trashName);
    } else {
      // Its name was taken meanwhile: it stays in the trash, with the info to restore it.
      refused.movedTo = trashedAs;
    }
    return refused;
  }
  return {TrashOutcome::SystemRefused, std::make_error_code(std::errc::file_exists), {}, {}};
}

}  // namespace corvane::platform
