#include "engine/scan/folder_walker.h"

#include <algorithm>
#include <utility>

#include "engine/platform/path.h"
#include "engine/platform/tick_count.h"
#include "engine/platform/trash_folders.h"
#include "engine/scan/name_rules.h"

namespace corvane {

using platform::Directory;
using platform::DirectoryEntry;
using platform::EntryKind;
using platform::NodeStatus;

namespace {

bool IsFolder(const Directory& directory, std::uint64_t device, std::uint64_t inode) {
  NodeStatus status;
  return directory.StatSelf(status) && status.kind == EntryKind::Directory &&
         status.identity.device == device && status.identity.inode == inode;
}

// The folder met there is not the one the walk listed: it was moved or replaced meanwhile.
std::error_code FolderReplaced() {
  return std::make_error_code(std::errc::no_such_file_or_directory);
}

}  // namespace

FolderWalker::FolderWalker(StringArena& strings, const std::atomic<std::int32_t>& filesFound,
                           AcceptedFileQueue& accepted, ScanState& state,
                           const ScanOptions& options, const ScanHooks& hooks)
    : strings_(strings),
      filesFound_(filesFound),
      accepted_(accepted),
      state_(state),
      options_(options),
      hooks_(hooks) {
  NodeStatus trash;
  const std::string homeTrash = platform::HomeTrashFolder();
  if (!homeTrash.empty() && platform::StatPath(homeTrash, trash) &&
      trash.kind == EntryKind::Directory) {
    homeTrash_ = FolderKey{trash.identity.device, trash.identity.inode};
  }
}

void FolderWalker::RecursiveScan(const std::string& root) {
  if (StopRequested()) {
    return;
  }
  std::error_code error;
  Directory directory = Directory::Open(root, error);
  if (!directory.IsOpen() || !directory.StatSelf(rootStatus_)) {
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
    state_.unread.AddFolder(root, error);
    if (hooks_.rootFailed) hooks_.rootFailed(root, error);
    return;
  }
  if (IsTrash({}, rootStatus_, false) || !FirstVisit(rootStatus_)) {
    return;
  }
  walkedRoots_.push_back({root, rootStatus_.identity.device, rootStatus_.identity.inode});
  state_.folders.NoteRoot(root);
  rootIsFileSystemTop_ = IsFileSystemTop(directory, rootStatus_);
  askDosAttributes_ =
      (options_.skipHidden || options_.skipSystem) && directory.KeepsDosAttributes();
  path_ = root;
  Walk(std::move(directory), FolderKey{rootStatus_.identity.device, rootStatus_.identity.inode});
}

FolderWalker::Folder FolderWalker::OpenedFolder(Directory directory, std::size_t pathLength,
                                                std::size_t nameOffset, const FolderKey& key) {
  Folder folder;
  folder.directory = std::move(directory);
  folder.pathLength = pathLength;
  folder.nameOffset = nameOffset;
  folder.key = key;
  return folder;
}

void FolderWalker::Walk(Directory root, const FolderKey& key) {
  FolderStack stack;
  stack.push_back(OpenedFolder(std::move(root), path_.size(), 0, key));
  openFolders_ = 1;
  closedBelow_ = 0;
  DirectoryEntry entry;
  while (!stack.empty()) {
    if (!NextEntry(stack.back(), entry)) {
      LeaveFolder(stack);
      continue;
    }
    ShowProgressWhenDue();
    if (StopRequested()) {
      break;
    }
    HandleEntry(stack, entry);
  }
}

bool FolderWalker::NextEntry(Folder& folder, DirectoryEntry& entry) {
  if (!folder.listingKept) {
    return folder.directory.Next(entry);
  }
  if (folder.nextKept == folder.rest.size()) {
    return false;
  }
  ListedEntry& kept = folder.rest[folder.nextKept++];
  folder.current = std::move(kept.name);
  entry.kind = kept.kind;
  entry.name = folder.current.c_str();
  entry.length = folder.current.size();
  return true;
}

void FolderWalker::HandleEntry(FolderStack& stack, DirectoryEntry& entry) {
  Folder& folder = stack.back();
  const std::string_view name = entry.Name();
  if (name.starts_with('.') && (!options_.dotFiles || name == "." || name == "..")) {
    if (name != "." && name != "..") folder.holdsLeftOut = true;
    return;
  }
  NodeStatus status;
  // Where the listing does not tell the kind, the status is asked now and kept for what follows.
  const bool statusAsked = entry.kind == EntryKind::Unknown;
  if (statusAsked) {
    if (!folder.directory.StatChild(entry.name, status)) return;
    entry.kind = status.kind;
  }
  if (entry.kind == EntryKind::Directory) {
    if (EqualsLowerAscii(name, "$recycle.bin")) {
      folder.holdsLeftOut = true;
    } else {
      EnterSubfolder(stack, entry, statusAsked ? &status : nullptr);
    }
    return;
  }
  if (entry.kind != EntryKind::Regular ||
      !AcceptFile(folder.directory, entry, status, statusAsked)) {
    folder.holdsLeftOut = true;
    return;
  }
  state_.filesScanned.store(state_.filesScanned.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
  accepted_.Push({strings_.Store(name), StoredPath(folder),
                  FileFacts{status.identity, status.created, status.linkCount}});
}

void FolderWalker::EnterSubfolder(FolderStack& stack, const DirectoryEntry& entry,
                                  const NodeStatus* listed) {
  Folder& parent = stack.back();
  NodeStatus status;
  if (listed != nullptr) {
    status = *listed;
  } else if (!parent.directory.StatChild(entry.name, status)) {
    return;  // gone since the listing
  }
  if (status.kind != EntryKind::Directory || !OnRootFileSystem(status) ||
      IsTrash(entry.Name(), status, stack.size() == 1) || !FirstVisit(status)) {
    parent.holdsLeftOut = true;
    return;
  }
  path_.resize(parent.pathLength);
  AppendSeparator(path_);
  const std::size_t nameOffset = path_.size();
  path_ += entry.Name();

  std::error_code error;
  Directory child = parent.directory.OpenChild(entry.name, error);
  if (!child.IsOpen()) {
    parent.holdsLeftOut = true;
    ReportFolder(path_, error);
    return;
  }
  stack.push_back(OpenedFolder(std::move(child), path_.size(), nameOffset,
                               {status.identity.device, status.identity.inode}));
  closedBelow_ = std::min(closedBelow_, stack.size() - 1);
  if (++openFolders_ > kMaxOpenFolders) {
    GiveBackOneDescriptor(stack);
  }
}

// The shallowest open folder below the top keeps the rest of its listing and closes.
void FolderWalker::GiveBackOneDescriptor(FolderStack& stack) {
  for (std::size_t i = closedBelow_; i + 1 < stack.size(); ++i) {
    Folder& folder = stack[i];
    if (!folder.directory.IsOpen()) continue;
    closedBelow_ = i + 1;
    DirectoryEntry entry;
    while (folder.directory.Next(entry)) {
      folder.rest.push_back({std::string(entry.Name()), entry.kind});
    }
    folder.listingError = folder.directory.ListingError();
    folder.listingKept = true;
    folder.directory = Directory();
    --openFolders_;
    return;
  }
}

// The folder on top is listed to its end: report a listing that failed part way, make sure its
// parent is open again, and close it.
void FolderWalker::LeaveFolder(FolderStack& stack) {
  Folder& done = stack.back();
  const std::error_code listingError =
      done.listingKept ? done.listingError : done.directory.ListingError();
  if (listingError) {
    done.holdsLeftOut = true;
    ReportFolder(std::string_view(path_).substr(0, done.pathLength), listingError);
  }
  if (done.holdsLeftOut) state_.folders.NoteLeftOut(StoredPath(done));
  if (stack.size() >= 2) {
    const std::size_t parentIndex = stack.size() - 2;
    Folder& parent = stack[parentIndex];
    if (!parent.directory.IsOpen()) {
      if (const std::error_code error = Reopen(stack, parentIndex, &done.directory)) {
        parent.holdsLeftOut = true;
        ReportFolder(std::string_view(path_).substr(0, parent.pathLength), error);
        parent.rest.clear();
        parent.nextKept = 0;
      }
    }
  }
  if (done.directory.IsOpen()) --openFolders_;
  stack.pop_back();
  if (!stack.empty()) path_.resize(stack.back().pathLength);
}

// Opens a folder of the stack again: through the ".." of its child when that is still the folder
// listed, or else from its nearest open ancestor, one name at a time. Each folder reached must be
// the one listed (device and inode); no link is followed.
std::error_code FolderWalker::Reopen(FolderStack& stack, std::size_t index,
                                     const Directory* child) {
  Folder& folder = stack[index];
  std::error_code error;
  if (child != nullptr && child->IsOpen()) {
    Directory parent = child->OpenParent(error);
    if (parent.IsOpen() && IsFolder(parent, folder.key.device, folder.key.inode)) {
      folder.directory = std::move(parent);
      ++openFolders_;
      closedBelow_ = std::min(closedBelow_, index);
      return {};
    }
  }
  std::size_t ancestor = index;
  while (ancestor > 0 && !stack[ancestor - 1].directory.IsOpen()) --ancestor;
  if (ancestor == 0) {
    return FolderReplaced();  // the root itself is closed only while a deeper folder is open
  }
  Directory reached;
  const Directory* from = &stack[ancestor - 1].directory;
  for (std::size_t i = ancestor; i <= index; ++i) {
    const Folder& step = stack[i];
    const std::string name = path_.substr(step.nameOffset, step.pathLength - step.nameOffset);
    Directory next = from->OpenChild(name.c_str(), error);
    if (!next.IsOpen()) return error;
    if (!IsFolder(next, step.key.device, step.key.inode)) return FolderReplaced();
    reached = std::move(next);
    from = &reached;
  }
  folder.directory = std::move(reached);
  ++openFolders_;
  closedBelow_ = std::min(closedBelow_, index);
  return {};
}

// Stored once, when the folder first needs it.
ArenaString FolderWalker::StoredPath(Folder& folder) {
  if (!folder.storedPath) {
    folder.storedPath = strings_.Store(std::string_view(path_).substr(0, folder.pathLength));
  }
  return *folder.storedPath;
}

void FolderWalker::ReportFolder(std::string_view path, std::error_code reason) {
  state_.unread.AddFolder(path, reason);
  if (hooks_.folderFailed) hooks_.folderFailed(std::string(path), reason);
}

// Name rules first: they cost nothing, and the file's facts are only asked for those that pass.
bool FolderWalker::AcceptFile(const Directory& directory, const DirectoryEntry& entry,
                              NodeStatus& status, bool statusAsked) const {
  const std::string_view name = entry.Name();
  if (EqualsLowerAscii(name, "desktop.ini") || !PassesExtensionFilters(options_, name)) {
    return false;
  }
  if (!statusAsked && !directory.StatChild(entry.name, status)) {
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
  if (status.mountId != 0 && rootStatus_.mountId != 0) {
    return status.mountId == rootStatus_.mountId;
  }
  return status.identity.device == rootStatus_.identity.device;
}

bool FolderWalker::FirstVisit(const NodeStatus& status) {
  return walked_.insert(FolderKey{status.identity.device, status.identity.inode}).second;
}

// The home trash by its identity, wherever the walk meets it; the trash of another file system by
// its name, at the top of that file system. The walk stays on its root's file system, so that
// top can only be the root.
bool FolderWalker::IsTrash(std::string_view name, const NodeStatus& status,
                           bool inRootFolder) const {
  if (homeTrash_ && *homeTrash_ == FolderKey{status.identity.device, status.identity.inode}) {
    return true;
  }
  return inRootFolder && rootIsFileSystemTop_ && platform::IsTopTrashName(name);
}

// A folder whose parent is on another mount, or is itself (the system's root), or cannot be
// opened (a drive's root on Windows).
bool FolderWalker::IsFileSystemTop(const Directory& folder, const NodeStatus& status) {
  std::error_code error;
  const Directory parent = folder.OpenParent(error);
  NodeStatus above;
  if (!parent.IsOpen() || !parent.StatSelf(above)) return true;
  if (above.identity.device != status.identity.device) return true;
  if (above.mountId != 0 && status.mountId != 0 && above.mountId != status.mountId) return true;
  return above.identity.inode == status.identity.inode;
}

std::uint32_t FolderWalker::Tick() const {
  return hooks_.tickCount ? hooks_.tickCount() : platform::GetTickCount();
}

void FolderWalker::ShowProgressWhenDue() {
  const std::uint32_t elapsed = Tick() - state_.lastProgress;  // wraps like the tick count
  if (elapsed >= 500) {
    accepted_.Flush();  // so that the counts shown are not far behind the walk
    if (hooks_.showProgress) {
      hooks_.showProgress({state_.filesScanned.load(std::memory_order_relaxed),
                           filesFound_.load(std::memory_order_relaxed)});
    }
    state_.lastProgress = Tick();
  }
}

}  // namespace corvane
