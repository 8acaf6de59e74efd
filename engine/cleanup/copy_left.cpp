/*
 * Turns each platform action's outcome into the CopyLeft that explains a copy still in place, or
 * nothing when the action succeeded. Each of the four LeftBy overloads maps its own outcome enum
 * case by case. It carries the error only where the reason needs it and movedTo where the platform
 * reports one. The copy's path is left empty for the caller. IsChangeSinceScan groups the reasons
 * that mean the files moved on since the scan.
 */
#include "engine/cleanup/copy_left.h"

namespace corvane {
namespace {

// The path comes first and stays empty here; the caller fills it in from the group.
CopyLeft Left(LeftBecause because, std::error_code error, std::string movedTo) {
  return {{}, because, error, std::move(movedTo)};
}

}  // namespace

std::optional<CopyLeft> LeftBy(const platform::DeletionResult& deletion) {
  switch (deletion.outcome) {
    case platform::DeletionOutcome::Deleted:
      return std::nullopt;
    case platform::DeletionOutcome::Changed:
      return Left(LeftBecause::ChangedSinceScan, {}, deletion.movedTo);
    case platform::DeletionOutcome::NotPlainFile:
      return Left(LeftBecause::NotPlainFile, {}, deletion.movedTo);
    case platform::DeletionOutcome::KeptChanged:
      return Left(LeftBecause::KeptCopyChanged, deletion.error, deletion.movedTo);
    case platform::DeletionOutcome::SystemRefused:
      break;
  }
  // Outcomes not listed, such as a value outside the enum, fall through to SystemRefused along
  // with the real SystemRefused case.
  return Left(LeftBecause::SystemRefused, deletion.error, deletion.movedTo);
}

std::optional<CopyLeft> LeftBy(const platform::TrashResult& trashed) {
  switch (trashed.outcome) {
    case platform::TrashOutcome::Trashed:
      return std::nullopt;
    case platform::TrashOutcome::Changed:
      return Left(LeftBecause::ChangedSinceScan, {}, trashed.movedTo);
    case platform::TrashOutcome::NotPlainFile:
      return Left(LeftBecause::NotPlainFile, {}, trashed.movedTo);
    case platform::TrashOutcome::NoTrash:
      // NoTrash reports no movedTo, unlike the other failures of a trash move.
      return Left(LeftBecause::NoTrash, trashed.error, {});
    case platform::TrashOutcome::KeptChanged:
      return Left(LeftBecause::KeptCopyChanged, trashed.error, trashed.movedTo);
    case platform::TrashOutcome::SystemRefused:
      break;
  }
  return Left(LeftBecause::SystemRefused, trashed.error, trashed.movedTo);
}

std::optional<CopyLeft> LeftBy(const platform::LinkResult& link) {
  switch (link.outcome) {
    case platform::LinkOutcome::Linked:
      return std::nullopt;
    case platform::LinkOutcome::Changed:
      return Left(LeftBecause::ChangedSinceScan, {}, link.movedTo);
    case platform::LinkOutcome::NotPlainFile:
      return Left(LeftBecause::NotPlainFile, {}, link.movedTo);
    case platform::LinkOutcome::KeptChanged:
      // Kept-copy and other-file-system failures drop movedTo and keep only the error.
      return Left(LeftBecause::KeptCopyChanged, link.error, {});
    case platform::LinkOutcome::OtherFileSystem:
      return Left(LeftBecause::OtherFileSystem, link.error, {});
    case platform::LinkOutcome::SystemRefused:
      break;
  }
  return Left(LeftBecause::SystemRefused, link.error, link.movedTo);
}

std::optional<CopyLeft> LeftBy(const platform::ShareResult& sharing) {
  switch (sharing.outcome) {
    case platform::ShareOutcome::Shared:
      return std::nullopt;
    case platform::ShareOutcome::Changed:
      return Left(LeftBecause::ChangedSinceScan, {}, {});
    case platform::ShareOutcome::NotPlainFile:
      return Left(LeftBecause::NotPlainFile, {}, {});
    case platform::ShareOutcome::KeptChanged:
      return Left(LeftBecause::KeptCopyChanged, sharing.error, {});
    case platform::ShareOutcome::OtherFileSystem:
      return Left(LeftBecause::OtherFileSystem, sharing.error, {});
    // NotSupported maps the same way as SystemRefused, with the error as the reason.
    case platform::ShareOutcome::NotSupported:
    case platform::ShareOutcome::SystemRefused:
      break;
  }
  return Left(LeftBecause::SystemRefused, sharing.error, {});
}

// These three reasons mean the files differ from the scan; SystemRefused, NoTrash and
// OtherFileSystem do not.
bool IsChangeSinceScan(LeftBecause because) {
  return because == LeftBecause::ChangedSinceScan || because == LeftBecause::NotPlainFile ||
         because == LeftBecause::KeptCopyChanged;
}

}  // namespace corvane
