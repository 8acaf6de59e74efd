#include "engine/folder_walker.h"

#include <optional>

#include "engine/name_rules.h"
#include "engine/path.h"

namespace corvane {

using platform::Directory;
using platform::DirectoryEntry;
using platform::EntryKind;
using platform::NodeStatus;

FolderWalker::FolderWalker(DuplicateIndex& index, AcceptedFileQueue& accepted, ScanState& state,
                           const ScanOptions& options, const ScanHooks& hooks)
    : index_(index), accepted_(accepted), state_(state), options_(options), hooks_(hooks) {}

void FolderWalker::RecursiveScan(const std::string& root) {
  if (StopRequested()) {
    return;
  }
  std::error_code error;
  Directory directory = Directory::Open(root, error);
  if (!directory.IsOpen() || !directory.StatSelf(root_)) {
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (hooks_.rootFailed) hooks_.rootFailed(root, error);
    return;
  }
  if (!FirstVisit(root_)) {
    return;
  }
  askDosAttributes_ =
      (options_.skipHidden || options_.skipSystem) && directory.KeepsDosAttributes();
  Walk(directory, root);
}

void FolderWalker::Walk(Directory& directory, const std::string& folder) {
  std::optional<ArenaString> storedFolder;  // kept once the folder holds an accepted file
  DirectoryEntry entry;
  while (directory.Next(entry)) {
    Progress();
    if (StopRequested()) {
      break;
    }
    const std::string_view name = entry.Name();
    if (name.starts_with('.')) {
      continue;
    }
    NodeStatus status;
    const bool statusKnown = entry.kind == EntryKind::Unknown;
    if (statusKnown) {
      if (!directory.StatChild(entry.name, status)) continue;
      entry.kind = status.kind;
    }
    if (entry.kind == EntryKind::Directory) {
      if (!EqualsLowerAscii(name, "$recycle.bin")) {
        WalkSubfolder(directory, entry, folder, statusKnown ? &status : nullptr);
      }
      continue;
    }
    if (entry.kind != EntryKind::Regular || !AcceptFile(directory, entry, status, statusKnown)) {
      continue;
    }
    state_.filesScanned.store(state_.filesScanned.load(std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
    if (!storedFolder) {
      storedFolder = index_.AddFolder(folder);
    }
    accepted_.Push({index_.StoreName(name), *storedFolder,
                    FileFacts{status.identity, status.created}});
  }
}

void FolderWalker::WalkSubfolder(Directory& parent, const DirectoryEntry& entry,
                                 const std::string& folder, const NodeStatus* known) {
  NodeStatus status;
  if (known != nullptr) {
    status = *known;
  } else if (!parent.StatChild(entry.name, status)) {
    return;
  }
  if (status.kind != EntryKind::Directory || !OnRootFileSystem(status) || !FirstVisit(status)) {
    return;
  }
  std::error_code error;
  Directory child = parent.OpenChild(entry.name, error);
  if (child.IsOpen()) {
    Walk(child, JoinPath(folder, entry.Name()));
  }
}

// Name rules first: they cost nothing, and the file's facts are only asked for those that pass.
bool FolderWalker::AcceptFile(const Directory& directory, const DirectoryEntry& entry,
                              NodeStatus& status, bool statusKnown) const {
  const std::string_view name = entry.Name();
  if (EqualsLowerAscii(name, "desktop.ini") || !PassesExtensionFilters(options_, name)) {
    return false;
  }
  if (!statusKnown && !directory.StatChild(entry.name, status)) {
    return false;
  }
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
  if (status.mountId != 0 && root_.mountId != 0) {
    return status.mountId == root_.mountId;
  }
  return status.identity.device == root_.identity.device;
}

bool FolderWalker::FirstVisit(const NodeStatus& status) {
  return walked_.insert(FolderKey{status.identity.device, status.identity.inode}).second;
}

std::uint32_t FolderWalker::Tick() const {
  return hooks_.tickCount ? hooks_.tickCount() : platform::GetTickCount();
}

void FolderWalker::Progress() {
  const std::uint32_t elapsed = Tick() - state_.lastProgress;  // wraps like the tick count
  if (elapsed >= 500) {
    accepted_.Flush();  // so that the counts shown are not far behind the walk
    if (hooks_.showProgress) {
      hooks_.showProgress(
          {state_.filesScanned.load(std::memory_order_relaxed), index_.FilesFound()});
    }
    state_.lastProgress = Tick();
  }
}

}  // namespace corvane
