/*
 * Carries out the clean-up that follows a scan in three forms: groups of copies, sets of folders
 * that copy one another, and groups of pictures that look alike. Each Run function takes the same
 * course. It sums what would go, asks once through RefusedOrDeclined unless --yes, acts through
 * the engine with the shared cancel flag in its hooks, then writes each copy left with its reason,
 * and the totals, to standard error. ParseKeepRule, RequestProblem and CheckProtectedFolders check
 * the options before any scan starts. The CleanupExit each run returns is turned into an exit
 * status by the caller.
 */
#include "cli/cleanup_command.h"

#include <cstdio>
#include <string>

#include "cli/console.h"
#include "cli/summary_size.h"
#include "engine/cleanup/sharing_probe.h"
#include "engine/export/readable_size.h"
#include "engine/folders/folder_cleanup.h"
#include "engine/pictures/picture_cleanup.h"
#include "engine/platform/folder_check.h"

namespace corvane::cli {
namespace {

// Joins a count to the word that fits it: Counted(1, "copy", "copies") gives "1 copy", while 0 and
// 2 both take the plural.
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "N copies in M groups (776.5 MB, 776,497,230 bytes)", or in M folders when folders are cleaned
// up; with --bytes "N copies in M groups (B bytes)".
std::string WhatGoes(const CleanupSummary& summary, const std::string& where, bool plainBytes) {
  // With --bytes the size is the bare decimal count, as in "776497230 bytes", with no separators.
  const std::string size =
      plainBytes ? std::to_string(summary.bytes) + " bytes" : ReadableSizeAndBytes(summary.bytes);
  return Counted(summary.copies, "copy", "copies") + " in " + where + " (" + size + ")";
}

std::string Question(CleanupAction action, const std::string& what) {
  switch (action) {
    case CleanupAction::MoveToTrash:
      return "Move " + what + " to the trash? [y/N] ";
    case CleanupAction::Delete:
      return "Delete " + what + " for good? [y/N] ";
    case CleanupAction::HardLink:
      return "Replace " + what + " by hard links? [y/N] ";
    case CleanupAction::ShareSpace:
      return "Share the blocks of " + what + " with the copies that stay? [y/N] ";
  }
  return {};
}

// Reads one line of at most 63 bytes. End of input or a read error counts as no. Only y, Y, yes
// and Yes followed by the line end count as yes, so " yes", "YES" or a line cut before its line
// end are all no.
bool AnswerIsYes() {
  char line[64] = {};
  if (std::fgets(line, sizeof line, stdin) == nullptr) return false;
  const std::string answer(line);
  return answer == "y\n" || answer == "Y\n" || answer == "yes\n" || answer == "Yes\n";
}

// Turns why a copy stayed into the text printed after its path; only a refusal and a missing trash
// carry a system error whose message is shown.
std::string Reason(const CopyLeft& copy) {
  switch (copy.because) {
    case LeftBecause::SystemRefused:
      return copy.error.message();
    case LeftBecause::ChangedSinceScan:
      return "changed since the scan";
    case LeftBecause::NotPlainFile:
      return "no longer a regular file reached without a symbolic link";
    case LeftBecause::KeptCopyChanged:
      return "the copy that stays changed since the scan";
    case LeftBecause::NoTrash:
      return "no trash on its file system (" + copy.error.message() + ")";
    case LeftBecause::OtherFileSystem:
      return "not on the file system of the copy that stays";
  }
  return {};
}

// Once for each file system, not once for each of its copies.
void PrintCannotShare(const std::vector<FileSystemCannotShare>& fileSystems) {
  for (const FileSystemCannotShare& fileSystem : fileSystems) {
    std::fputs("corvane-scan: This file system cannot share blocks between files: ", stderr);
    // The folder is written with fwrite over its size, so its raw bytes reach standard error as
    // they are, as paths do elsewhere.
    std::fwrite(fileSystem.folder.data(), 1, fileSystem.folder.size(), stderr);
    std::fprintf(stderr, " (%s not touched)\n",
                 Counted(fileSystem.copies, "copy", "copies").c_str());
  }
}

std::size_t CopiesOn(const std::vector<FileSystemCannotShare>& fileSystems) {
  std::size_t copies = 0;
  for (const FileSystemCannotShare& fileSystem : fileSystems) copies += fileSystem.copies;
  return copies;
}

// `notShared` counts the copies on file systems that cannot share blocks, told before.
void PrintSummary(CleanupAction action, const CleanupResult& result, std::size_t notShared,
                  bool plainBytes) {
  const auto size = [plainBytes](std::int64_t bytes) { return SummarySize(bytes, plainBytes); };
  // changed counts the copies left because something changed since the scan, as IsChangeSinceScan
  // judges it; they get a line of their own and are taken out of Copies Failed.
  std::size_t changed = 0;
  for (const CopyLeft& copy : result.notCleaned) {
    if (IsChangeSinceScan(copy.because)) ++changed;
    std::fputs("corvane-scan: ", stderr);
    std::fwrite(copy.path.data(), 1, copy.path.size(), stderr);
    std::fprintf(stderr, ": %s", Reason(copy).c_str());
    // A non-empty movedTo means the file found in the copy's place now lives elsewhere; its new
    // path is printed so it can be found.
    if (!copy.movedTo.empty()) {
      std::fputs("; the file found in its place is now at ", stderr);
      std::fwrite(copy.movedTo.data(), 1, copy.movedTo.size(), stderr);
    }
    std::fputc('\n', stderr);
  }
  PrintCannotShare(result.cannotShare);
  // Adds the copies on file systems met only while acting to those named before the question.
  // Example: 3 copies named before asking, 2 more met now, and 5 copies not cleaned, 2 of them
  // changed; then Copies Failed is 5 − 2 + 5 = 8 and Changed Since Scan is 2.
  notShared += CopiesOn(result.cannotShare);
  std::fprintf(stderr, "Copies Done: %zu\nCopies Failed: %zu\nChanged Since Scan: %zu\n",
               result.copiesDone, result.notCleaned.size() - changed + notShared, changed);
  switch (action) {
    case CleanupAction::MoveToTrash:  // nothing is freed until the trash is emptied
      std::fprintf(stderr, "Bytes Moved to the Trash: %s\n", size(result.bytesFreed).c_str());
      break;
    case CleanupAction::ShareSpace:
      std::fprintf(stderr, "Already Shared: %zu\nBytes Shared: %s\n", result.alreadyShared,
                   size(result.bytesShared).c_str());
      if (result.sharedCompressed) {
        std::fputs(
            "Some of these copies are stored compressed: the space freed is smaller than the "
            "bytes shared.\n",
            stderr);
      }
      break;
    case CleanupAction::Delete:
    case CleanupAction::HardLink:
      std::fprintf(stderr, "Bytes Freed: %s\n", size(result.bytesFreed).c_str());
      break;
  }
}

// Asks unless --yes; nothing when the clean-up may go on, else how it ends.
std::optional<CleanupExit> RefusedOrDeclined(const CleanupRequest& request,
                                             const std::string& question) {
  if (request.yes) return std::nullopt;
  // With no terminal to ask on, the run stops as Refused rather than assume an answer; the caller
  // turns that into the usage status.
  if (!StandardInputIsTerminal()) {
    std::fputs(
        "corvane-scan: standard input is not a terminal: add --yes to act without "
        "asking\n",
        stderr);
    return CleanupExit::Refused;
  }
  // The question goes to standard error, which leaves standard output to the groups; the flush
  // shows it before fgets waits.
  std::fputs(question.c_str(), stderr);
  std::fflush(stderr);
  if (!AnswerIsYes()) {
    std::fputs("Nothing was done.\n", stderr);
    // A no is NotAllDone, not Refused: the user was asked and chose to leave every copy.
    return CleanupExit::NotAllDone;
  }
  return std::nullopt;
}

void PrintFoldersLeft(const FolderCleanupResult& result) {
  for (const FolderLeft& folder : result.foldersLeft) {
    std::fputs("corvane-scan: ", stderr);
    std::fwrite(folder.path.data(), 1, folder.path.size(), stderr);
    const std::string reason = folder.reason == std::errc::directory_not_empty
                                   ? "stays, as it still holds files"
                                   : "stays: " + folder.reason.message();
    std::fprintf(stderr, ": %s\n", reason.c_str());
  }
  std::fprintf(stderr, "Folders Removed: %zu\nFolders Left: %zu\n", result.foldersRemoved,
               result.foldersLeft.size());
}

}  // namespace

// Names match exactly and in lower case, so "Oldest" and a bare "under:" give nothing;
// "under:/data/photos" gives a Below rule for "/data/photos".
std::optional<KeepRule> ParseKeepRule(std::string_view text) {
  if (text == "first") return KeepRule{KeepRule::Kind::FirstFound, {}};
  if (text == "oldest") return KeepRule{KeepRule::Kind::Oldest, {}};
  if (text == "newest") return KeepRule{KeepRule::Kind::Newest, {}};
  if (text == "shortest") return KeepRule{KeepRule::Kind::Shortest, {}};
  constexpr std::string_view kUnder = "under:";
  if (text.starts_with(kUnder) && text.size() > kUnder.size()) {
    return KeepRule{KeepRule::Kind::Below, std::string(text.substr(kUnder.size()))};
  }
  return std::nullopt;
}

std::optional<std::string> RequestProblem(const CleanupRequest& request) {
  // The checks run in this order and only the first that fails is told, so --keep with --yes and
  // no action is reported as the --keep problem.
  if (request.action && !request.rule) return "--trash, --delete, --link and --dedupe need --keep";
  if (request.rule && !request.action) {
    return "--keep needs one of --trash, --delete, --link or --dedupe";
  }
  if (request.yes && !request.action)
    return "--yes goes with --trash, --delete, --link or --dedupe";
  if (!request.protect.empty() && !request.action) {
    return "--protect goes with --trash, --delete, --link or --dedupe";
  }
  return std::nullopt;
}

std::optional<std::string> CheckProtectedFolders(const CleanupRequest& request) {
  for (const std::string& folder : request.protect) {
    std::error_code error;
    // Only the error matters here: the resolved folder is dropped, and the first folder that fails
    // is the one reported.
    platform::ResolveFolder(folder, error);
    // A folder that is not there protects nothing: better to stop than act on a typo.
    if (error) return "--protect " + folder + ": " + error.message();
  }
  return std::nullopt;
}

CleanupExit RunCleanup(DuplicateIndex& groups, const CleanupRequest& request,
                       const std::atomic<bool>& cancel) {
  CleanupPlan plan = PlanCleanup(groups, *request.rule, ProtectedFolders(request.protect));
  // The notice does not end the run; the question further on is still asked only when the plan
  // holds copies.
  if (request.rule->kind == KeepRule::Kind::Below &&
      SummarizeCleanup(groups, *request.rule).groups == 0) {
    std::fputs("corvane-scan: no group has a copy in ", stderr);
    std::fwrite(request.rule->folder.data(), 1, request.rule->folder.size(), stderr);
    std::fputs(" or below it; nothing to do\n", stderr);
  }
  // Said before the question, which counts only the copies that can be shared.
  std::size_t notShared = 0;
  if (*request.action == CleanupAction::ShareSpace) {
    // For --dedupe the probe's plan, without the copies on file systems that cannot share,
    // replaces the first one. The summary and question therefore count only shareable copies,
    // while notShared carries the rest to PrintSummary and keeps the exit from Done.
    SharingProbe probe = ProbeSharing(groups, plan);
    PrintCannotShare(probe.cannotShare);
    notShared = CopiesOn(probe.cannotShare);
    plan = std::move(probe.plan);
  }
  const CleanupSummary summary = SummarizePlan(groups, plan);
  // No question when nothing would be acted on, so an empty plan finishes even without --yes and
  // without a terminal.
  if (summary.copies > 0) {
    if (const auto declined = RefusedOrDeclined(
            request,
            Question(*request.action, WhatGoes(summary, Counted(summary.groups, "group", "groups"),
                                               request.plainBytes)))) {
      return *declined;
    }
  }
  CleanupHooks hooks;
  hooks.cancel = &cancel;
  const CleanupResult result = CleanUpAsPlanned(groups, plan, *request.action, hooks);
  PrintSummary(*request.action, result, notShared, request.plainBytes);
  if (result.cancelled) return CleanupExit::Cancelled;
  // Done needs every planned copy cleaned and no copy skipped for sharing, whether it was skipped
  // before the question or while acting.
  const bool allDone = result.notCleaned.empty() && result.cannotShare.empty() && notShared == 0;
  return allDone ? CleanupExit::Done : CleanupExit::NotAllDone;
}

CleanupExit RunFolderCleanup(DuplicateIndex& groups, const std::vector<FolderCopySet>& sets,
                             const CleanupRequest& request, const std::atomic<bool>& cancel) {
  FolderKeeps keeps;
  // keeps gets one entry per set, even when KeptFolder yields none, so it stays in step with sets
  // when both are passed on.
  keeps.reserve(sets.size());
  std::size_t folders = 0;
  for (const FolderCopySet& set : sets) {
    keeps.push_back(KeptFolder(set, *request.rule));
    // A set of three folders where one stays adds 2 to the folder count in the question; a set
    // where none stays adds nothing.
    if (keeps.back()) folders += set.folders.size() - 1;
  }
  // Needs at least one set: with no sets at all there was nothing for the under: rule to miss.
  if (request.rule->kind == KeepRule::Kind::Below && folders == 0 && !sets.empty()) {
    std::fputs("corvane-scan: no set of folders has a folder in ", stderr);
    std::fwrite(request.rule->folder.data(), 1, request.rule->folder.size(), stderr);
    std::fputs(" or below it; nothing to do\n", stderr);
  }
  const ProtectedFolders protectedFolders(request.protect);
  const CleanupSummary summary =
      SummarizePlan(groups, PlanFolderCleanup(groups, sets, keeps, protectedFolders));
  if (summary.copies > 0) {
    const std::string what =
        WhatGoes(summary, Counted(folders, "folder", "folders"), request.plainBytes);
    if (const auto declined = RefusedOrDeclined(request, Question(*request.action, what))) {
      return *declined;
    }
  }
  CleanupHooks hooks;
  hooks.cancel = &cancel;
  const FolderCleanupResult result =
      CleanUpFolders(groups, sets, keeps, *request.action, protectedFolders, hooks);
  // Passes 0 for notShared, as here the copies that cannot share are counted only from the result.
  PrintSummary(*request.action, result.copies, 0, request.plainBytes);
  // Links and shared blocks leave every file, so every folder, where it is.
  const bool removesFolders =
      *request.action == CleanupAction::Delete || *request.action == CleanupAction::MoveToTrash;
  if (removesFolders) PrintFoldersLeft(result);
  if (result.copies.cancelled) return CleanupExit::Cancelled;
  // A folder that stays counts as not done, even when every copy in it was handled.
  const bool allDone = result.copies.notCleaned.empty() && result.copies.cannotShare.empty() &&
                       result.foldersLeft.empty();
  return allDone ? CleanupExit::Done : CleanupExit::NotAllDone;
}

CleanupExit RunPictureCleanup(std::vector<SimilarPictureGroup>& groups,
                              const PictureRecheck& recheck, const CleanupRequest& request,
                              const std::atomic<bool>& cancel) {
  // With largest-picture no rule is passed on, so the FirstFound rule set for it in the request
  // goes unused here.
  const PictureKeepRule rule = request.largestPicture ? std::nullopt : request.rule;
  const ProtectedFolders protectedFolders(request.protect);
  const CleanupSummary summary = SummarizePictureCleanup(groups, rule, protectedFolders);
  if (rule && rule->kind == KeepRule::Kind::Below && summary.groups == 0) {
    std::fputs("corvane-scan: no group has a picture in ", stderr);
    std::fwrite(rule->folder.data(), 1, rule->folder.size(), stderr);
    std::fputs(" or below it; nothing to do\n", stderr);
  }
  if (summary.copies > 0) {
    const std::string size = request.plainBytes ? std::to_string(summary.bytes) + " bytes"
                                                : ReadableSizeAndBytes(summary.bytes);
    const std::string what = Counted(summary.copies, "picture", "pictures") + " in " +
                             Counted(summary.groups, "group", "groups") + " (" + size + ")";
    if (const auto declined = RefusedOrDeclined(request, Question(*request.action, what))) {
      return *declined;
    }
  }
  CleanupHooks hooks;
  hooks.cancel = &cancel;
  // --link and --dedupe never reach here, as PictureProblem in corvane_scan refuses them for
  // pictures.
  const CleanupResult result =
      CleanUpPictures(groups, rule, *request.action, recheck, protectedFolders, hooks);
  PrintSummary(*request.action, result, 0, request.plainBytes);
  if (result.cancelled) return CleanupExit::Cancelled;
  return result.notCleaned.empty() ? CleanupExit::Done : CleanupExit::NotAllDone;
}

}  // namespace corvane::cli
