#include "engine/cleanup/copy_cleaner.h"

#include "engine/cleanup/cleanup.h"
#include "engine/platform/block_sharing.h"
#include "engine/platform/deletion.h"
#include "engine/platform/hard_link.h"

namespace corvane {

CopyCleaner::CopyCleaner(CleanupAction action) : action_(action) {}
CopyCleaner::~CopyCleaner() = default;

CopyCleaned CopyCleaner::Clean(DuplicateGroup& group, std::size_t copy, std::size_t kept) {
  const platform::ScannedCopy target = group.Scanned(copy);
  const platform::ScannedCopy keeper = group.Scanned(kept);
  if (action_ == CleanupAction::ShareSpace) return Share(target, keeper);
  if (action_ == CleanupAction::HardLink) {
    // The link checks the kept copy itself, as it makes the link.
    const platform::LinkResult link = platform::ReplaceByHardLink(target, keeper, &open_);
    // Each link moves the kept copy's change time; the next copy is checked against the new.
    group.RenewChangeTime(kept, link.keptNow.changed);
    return {LeftBy(link), link.freedSpace};
  }
  return CleanAway(target, keeper);
}

CopyCleaned CopyCleaner::CleanAway(const platform::ScannedCopy& target,
                                   const platform::ScannedCopy& keeper) {
  // Delete and trash check the kept copy while the copy is away from its name.
  if (action_ == CleanupAction::Delete) {
    const platform::DeletionResult deleted = platform::DeleteCopy(target, keeper, &open_);
    return {LeftBy(deleted), deleted.freedSpace};
  }
  if (!trash_) trash_ = std::make_unique<platform::Trash>();
  return {LeftBy(trash_->MoveToTrash(target, keeper, &open_))};
}

// Each file system is asked first, on its first pair, whether it can share at all; one that
// cannot has none of its copies touched.
CopyCleaned CopyCleaner::Share(const platform::ScannedCopy& target,
                               const platform::ScannedCopy& keeper) {
  const std::uint64_t device = keeper.identity.device;
  // A copy on another file system than the kept one is refused as that, by the sharing itself.
  if (target.identity.device == device) {
    platform::ShareResult failed;
    switch (sharing_.Ask(target, keeper, open_, failed)) {
      case SharingSupport::Known::Cannot:
        return LeftOnFileSystemThatCannotShare(device);
      case SharingSupport::Known::NotYet:
        return {LeftBy(failed)};
      case SharingSupport::Known::Can:
        break;
    }
  }
  const platform::ShareResult shared = platform::ShareBlocks(target, keeper, &open_);
  if (shared.outcome == platform::ShareOutcome::NotSupported) {
    sharing_.NoteCannot(keeper, shared.error);
    return LeftOnFileSystemThatCannotShare(device);
  }
  return {LeftBy(shared), true, shared.bytesShared, shared.compressed};
}

CopyCleaned CopyCleaner::LeftOnFileSystemThatCannotShare(std::uint64_t device) {
  sharing_.CountLeft(device);
  CopyCleaned cleaned;
  cleaned.onFileSystemThatCannotShare = true;
  return cleaned;
}

}  // namespace corvane
