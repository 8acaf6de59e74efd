/*
 * Walks a folder tree depth first and pushes each accepted regular file into the queue that the
 * index reads. RecursiveScan opens the root, keeps its status for the file-system check and calls
 * Walk, which recurses through WalkSubfolder. Every entry checks the stop flag and may report
 * progress, at most once every 500 ticks. Folders are remembered by device and inode, so one met
 * twice is walked once. Names and folders are stored in the shared arena only for files that are
 * accepted.
 */
#include "engine/folder_walker.h"

#include <optional>

#include "engine/name_rules.h"
#include "engine/path.h"
#include "engine/platform/tick_count.h"

namespace corvane {

using platform::Directory;
using platform::DirectoryEntry;
using platform::EntryKind;
using platform::NodeStatus;

FolderWalker::FolderWalker(StringArena& strings, const std::atomic<std::int32_t>& filesFound,
                           AcceptedFileQueue& accepted, ScanState& state,
                           const ScanOptions& options, const ScanHooks& hooks)
    : strings_(strings),
      filesFound_(filesFound),
      accepted_(accepted),
      state_(state),
      options_(options),
      hooks_(hooks) {}

void FolderWalker::RecursiveScan(const std::string& root) {
  if (StopRequested()) {
    return;
  }
  std::error_code error;
  Directory directory = Directory::Open(root, error);
  // rootStatus_ must be filled before Walk, as OnRootFileSystem compares every subfolder against
  // it.
  if (!directory.IsOpen() || !directory.StatSelf(rootStatus_)) {
    // A failed open or stat that left no error code is still reported to the hook, as a missing
    // folder.
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (hooks_.rootFailed) hooks_.rootFailed(root, error);
    return;
  }
  // A root already walked in this run, as when given twice, is skipped without a report.
  if (!FirstVisit(rootStatus_)) {
    return;
  }
  // DOS attributes are asked for only when a skip rule needs them and the root's file system keeps
  // them; this is decided once for each root.
  askDosAttributes_ =
      (options_.skipHidden || options_.skipSystem) && directory.KeepsDosAttributes();
  Walk(directory, root);
}

void FolderWalker::Walk(Directory& directory, const std::string& folder) {
  std::optional<ArenaString> storedFolder;  // kept once the folder holds an accepted file
  DirectoryEntry entry;
  while (directory.Next(entry)) {
    ShowProgressWhenDue();
    if (StopRequested()) {
      break;
    }
    const std::string_view name = entry.Name();
    // Any name starting with '.' is skipped, files and folders alike, which also passes over "."
    // and "..".
    if (name.starts_with('.')) {
      continue;
    }
    // Where the listing does not tell the kind, the status is asked now and kept for what follows.
    NodeStatus status;
    const bool statusAsked = entry.kind == EntryKind::Unknown;
    if (statusAsked) {
      // An entry whose status cannot be read is passed over.
      if (!directory.StatChild(entry.name, status)) continue;
      entry.kind = status.kind;
    }
    if (entry.kind == EntryKind::Directory) {
      // The name is compared ignoring ASCII case, so "$RECYCLE.BIN" is left out too.
      if (!EqualsLowerAscii(name, "$recycle.bin")) {
        // Passing on the status already read spares WalkSubfolder a second stat.
        WalkSubfolder(directory, entry, folder, statusAsked ? &status : nullptr);
      }
      continue;
    }
    if (entry.kind != EntryKind::Regular || !AcceptFile(directory, entry, status, statusAsked)) {
      continue;
    }
    // The count grows only after a file passes every rule, so filtered files are not in it.
    state_.filesScanned.store(state_.filesScanned.load(std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
    if (!storedFolder) {
      storedFolder = strings_.Store(folder);
    }
    // The facts come from the status that AcceptFile filled, or from the one asked for above when
    // the listing gave no kind.
    accepted_.Push({strings_.Store(name), *storedFolder,
                    FileFacts{status.identity, status.created}});
  }
}

void FolderWalker::WalkSubfolder(Directory& parent, const DirectoryEntry& entry,
                                 const std::string& folder, const NodeStatus* asked) {
  NodeStatus status;
  if (asked != nullptr) {
    status = *asked;
  } else if (!parent.StatChild(entry.name, status)) {
    return;
  }
  // The walk stops here for an entry that is no longer a directory, one on another file system, or
  // one already walked.
  if (status.kind != EntryKind::Directory || !OnRootFileSystem(status) || !FirstVisit(status)) {
    return;
  }
  std::error_code error;
  // A subfolder that cannot be opened is passed over without a report, unlike the root.
  Directory child = parent.OpenChild(entry.name, error);
  if (child.IsOpen()) {
    // The child's path is built from the parent's path string and the entry's name.
    Walk(child, JoinPath(folder, entry.Name()));
  }
}

// Name rules first: they cost nothing, and the file's facts are only asked for those that pass.
bool FolderWalker::AcceptFile(const Directory& directory, const DirectoryEntry& entry,
                              NodeStatus& status, bool statusAsked) const {
  const std::string_view name = entry.Name();
  // desktop.ini is matched ignoring ASCII case; both name checks run before any stat.
  if (EqualsLowerAscii(name, "desktop.ini") || !PassesExtensionFilters(options_, name)) {
    return false;
  }
  // When Walk has already read the status it is reused; otherwise it is filled here, and Walk then
  // takes the facts from it.
  if (!statusAsked && !directory.StatChild(entry.name, status)) {
    return false;
  }
  // The listing said regular, but the status decides.
  if (status.kind != EntryKind::Regular) {
    return false;
  }
  if (askDosAttributes_) {
    const platform::DosAttributes attributes = directory.DosAttributesOfChild(entry.name);
    if ((options_.skipHidden && attributes.hidden) || (options_.skipSystem && attributes.system)) {
      return false;
    }
  }
  return true;
}

bool FolderWalker::OnRootFileSystem(const NodeStatus& status) const {
  // A zero mount id on either side means the id is unavailable, and device numbers decide instead.
  if (status.mountId != 0 && rootStatus_.mountId != 0) {
    return status.mountId == rootStatus_.mountId;
  }
  return status.identity.device == rootStatus_.identity.device;
}

bool FolderWalker::FirstVisit(const NodeStatus& status) {
  // insert reports false for a folder already in the set, which makes this the one check against
  // walking it again.
  return walked_.insert(FolderKey{status.identity.device, status.identity.inode}).second;
}

std::uint32_t FolderWalker::Tick() const {
  // A tickCount hook, when set, replaces the platform's tick count.
  return hooks_.tickCount ? hooks_.tickCount() : platform::GetTickCount();
}

void FolderWalker::ShowProgressWhenDue() {
  const std::uint32_t elapsed = Tick() - state_.lastProgress;  // wraps like the tick count
  // Unsigned subtraction keeps the elapsed time right across a wrap: from 0xFFFFFF00 to 0x100 it
  // gives 0x200, 512 ticks.
  if (elapsed >= 500) {
    accepted_.Flush();  // so that the counts shown are not far behind the walk
    if (hooks_.showProgress) {
      hooks_.showProgress(
          {state_.filesScanned.load(std::memory_order_relaxed),
           filesFound_.load(std::memory_order_relaxed)});
    }
    // The time is read again after the report, so a slow hook does not bring on reports one after
    // another.
    state_.lastProgress = Tick();
  }
}

}  // namespace corvane
