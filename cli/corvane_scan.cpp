// corvane-scan: the duplicate search without a window, for scripts and benchmarks.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cleanup_command.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/picture_decoding.h"
#include "cli/standard_output.h"
#include "cli/summary_size.h"
#include "cli/unread_report.h"
#include "engine/export/group_export.h"
#include "engine/export/picture_export.h"
#include "engine/folders/folder_copies.h"
#include "engine/folders/folder_export.h"
#include "engine/platform/aside_recovery.h"
#include "engine/platform/folder_check.h"
#include "engine/scan/scan_engine.h"
#include "engine/scan/volume_table.h"
#include "engine/store/print_store.h"
#include "resources/version_info.h"

namespace {

using corvane::cli::kExitFailed;
using corvane::cli::kExitInterrupted;
using corvane::cli::kExitNotAllRead;
using corvane::cli::kExitOk;
using corvane::cli::kExitUsage;

// Written unchanged by --help through the same StandardOutput as the groups, so a failed write of
// it also ends with kExitFailed.
constexpr std::string_view kHelp =
    R"(Usage: corvane-scan [OPTION]... ROOT...
Finds duplicate files below the given folders: files with the same name (letter case aside),
the same size and byte-identical content (with --any-name, whatever their names). The folders
are walked one after the other, in the order given; each walk stays on the file system of its
folder and never follows a symbolic link; a folder given through one is walked, and its files
named, by its real path.

Options (--skip-... and --exe-only filter files, never folders):
  --skip-hidden   skip files marked hidden (on file systems that keep DOS attributes); files
                  and folders whose names begin with a dot are left out in any case, unless
                  --dot-files is given
  --skip-system   skip files marked system (on file systems that keep DOS attributes)
  --skip-exe      skip files ending in .exe
  --skip-dll      skip files ending in .dll, .drv or .sys
  --exe-only      only files ending in .exe, .dll, .drv or .sys
                  (cannot be combined with --skip-exe or --skip-dll)
  --dot-files     also scan files and folders whose names begin with a dot, which are left
                  out by default; the desktop's trash folders are never entered
  --any-name      copies are files of the same size and byte-identical content, whatever
                  their names; a file reached by several names (hard links) counts once,
                  under the first name met, and empty files are left out
  --include-empty with --any-name, empty files count too (all of them are one group)
  --similar-pictures
                  list groups of pictures that look alike (a re-save, a resize, a
                  recompression, a turned or mirrored copy, ...) in place of the groups of
                  copies, each group's reference (the picture with the most pixels, then
                  the larger file) first; see Pictures. Not in the Windows build
  --likeness LEVEL
                  how alike pictures must look with --similar-pictures: exact (the same
                  pixels once decoded), high (the default) or medium (also light crops and
                  edits)
  --keep RULE     after the scan, keep one copy of each group and act on the others with
                  --trash, --delete, --link or --dedupe; RULE names the copy that stays:
                    largest-picture
                                  with --similar-pictures, and its default: the group's
                                  reference
                    first         the copy found first
                    oldest        the copy modified first
                    newest        the copy modified last
                    shortest      the copy with the shortest path
                    under:FOLDER  a copy in FOLDER or below it; groups with no copy there
                                  are left alone. FOLDER is matched against the paths as
                                  printed, so write it as the folders to scan were written
                  Of copies alike by the rule (modified at the same time, paths as long,
                  several in FOLDER), the one without a copy mark in its name stays (as in
                  IMG (1).jpg, a - Copy.txt, Copy of a.txt, a (copy).txt, a_copy.txt, a.txt~,
                  a.txt.bak, a.txt.orig), then the one outside folders named Backup, Backups,
                  Old, Copy, Archive, Trash, tmp or Downloads (letter case aside); with
                  oldest, next comes the one with the shortest path; last the one found first
  --protect FOLDER
                  never act on a copy in FOLDER or below it, whatever the rule; such a copy
                  may still be the one that stays, and a group whose every copy is protected
                  is left alone. FOLDER must exist; it is known by what it is, however
                  it or the folders to scan are written (a symbolic link, "..", a bind
                  mount). May be given more than once
  --trash         move the other copies to the desktop's trash, from which it can put them back
  --delete        delete the other copies for good
  --link          replace the other copies by hard links to the copy that stays (only on the
                  same file system); each then has the owner, permissions and times of the
                  copy that stays, being that very file
  --dedupe        have each other copy share the blocks of the copy that stays, where the file
                  system can (Btrfs, XFS): the file system compares the two itself, and every
                  copy stays a file of its own, with its name, owner, permissions and times. A
                  file system that cannot is named once and none of its copies is touched.
                  Then "Already Shared: N" (copies that had nothing new to share) and "Bytes
                  Shared: SIZE" (the space freed) go to standard error
  --yes           act without asking; otherwise corvane-scan asks once on the terminal, and
                  refuses when standard input is not a terminal
  --folders       list whole folders that are copies of one another in place of the groups:
                  folders whose accepted files, at any depth, are the same contents, each
                  set shown once, at its highest folders; see Folders. With --keep, in
                  each set the folder RULE names stays and the others are cleaned up
  --format FORMAT
                  write the groups as fdupes (the default), json, csv or null; see Output
  --bytes         give the sizes on standard error (the summary lines, the question) as
                  plain byte counts for scripts, in place of 776.5 MB (776,497,230 bytes)
  --no-store      neither take prints from the print store nor keep any there
  --forget-store  empty the print store before the scan
  --volumes       list the volumes the window offers for scanning, one line each: the
                  label, a blank and the mount point in parentheses; then exit
  --help          show this text
  --version       show the version of corvane-scan

Output: each group of copies as the full paths of its copies, one per line, in the order in
which they were found, followed by an empty line; the groups in the order in which they were
found. Paths are written as their raw bytes. Then "Files Scanned: N" and "Files Found: N"
(the number of groups), "Prints Reused: N" (the files whose prints came from the print store)
and "Bytes Read: SIZE" (what the scan read of files to compare them) go to standard error. A
SIZE is given in decimal units with the exact count, as 776.5 MB (776,497,230 bytes), below
1 kB as 999 bytes, or as the plain count with --bytes; json and csv always give bytes.

The print store, $XDG_CACHE_HOME/Corvane/prints.sqlite (~/.cache/Corvane/prints.sqlite when
XDG_CACHE_HOME is not set), keeps the prints of the files a scan read, with what the file was
(device, inode, size, modification and change times): a later scan reads a file again only once
any of these changed, and a scan stopped part way has kept what it read. Copies grouped by a
print from the store are compared byte by byte with the copy that stays before any of them is
acted on. A store that cannot be used is named in one line on standard error, and the scan goes
on without it.

--format json writes one JSON document instead:
  {"groups":[{"name":NAME,"size":N,"created":TIME,
              "copies":[{"path":PATH,"modified":TIME},...]},...]}
NAME is the name of the copy that opened the group; a copy whose own name differs from it (in
letter case, or at all with --any-name) has it too: {"path":PATH,"name":NAME,"modified":TIME}.
"created" is the creation time of the copy that opened the group (the only one kept; the
modification time where the file system keeps none), "modified" each copy's own modification
time; each TIME is in UTC, as in 2024-03-07T13:05:09.123456789Z. A NAME or PATH that is not
valid UTF-8 is written as {"bytes_base64":"..."} in place of the string: its raw bytes in base64
(the standard alphabet, with padding).
--format csv writes RFC 4180 CSV: the header "group,name,size,path,created,encoding,modified",
then one line per copy, the groups counted from 1, name the copy's own name, created and
modified as in JSON. encoding is "utf-8" when the name and the path are valid UTF-8 and written
as they are, else "percent": then both have every byte outside printable ASCII (0x20 to 0x7E)
and every "%" written as %XX, in upper-case hex.
--format null writes each path followed by a NUL byte, and a second NUL after each group's last
path, so that names holding newlines stay unambiguous.

Folders: with --folders, a folder's content is the contents of every file the scan accepted
below it, at any depth; a file in no group is a content of its own. Folders with equal contents
make a set; a pair whose parents are copies of each other shows through its parents (unless
another folder holds the same: then the set names every folder equal to them), and a folder is
never a copy of one inside itself. A set lists first the folder that looks like the original:
no copy mark on its name, then the fewest folders where copies pile up (Backup, Old, Trash,
Downloads, ...) on its path. fdupes writes each set as its folders' paths, one
per line, followed by an empty line; null as paths ended by NUL, a second NUL after each set;
json as {"sets":[{"files":N,"bytes":N,"sameNames":B,"folders":[{"path":PATH,"files":N,
"bytes":N,"modified":TIME,"holdsLeftOut":B},...]},...]}, where "sameNames" is true when the
names and the layout below the folders match too, and "holdsLeftOut" when a folder holds
something the scan left out (a filtered or dot file, an empty file, a link, a folder not
walked); csv as the header "set,path,files,bytes,modified,same_names,holds_left_out,encoding"
and a row per folder. Then "Folder Sets: N" goes to standard error after the counts.
With --keep, RULE picks the folder that stays in each set (oldest and newest by the folder's
own modification time, shortest by its path); each copy in the other folders is acted on as
with groups, against its copy in the folder that stays, and then the folders left empty are
removed, the deepest first, never with what they hold: a folder that still holds anything (a
file the scan left out, a file added since, a copy that failed its check) stays and is named
on standard error. Then "Folders Removed: N" and "Folders Left: N" follow the counts, after
a trash or a deletion; links and shared blocks leave every folder where it is.

Pictures: with --similar-pictures, files named as pictures (jpg, jpeg, jpe, png, webp, gif, tif,
tiff, bmp, heic, heif, avif, jxl and the camera formats dng, cr2, cr3, nef, arw, orf, rw2, raf;
letter case aside) are decoded, at most two at once, after the search for copies, and grouped
by how they look: every picture of a group looks like its reference at the level asked, and a
picture is in one group at most. fdupes and null write each group's paths, its reference first;
json writes {"pictureGroups":[{"pictures":[{"path":PATH,"size":N,"width":N,"height":N,
"format":FORMAT,"likeness":N,"modified":TIME},...]},...]}, likeness being the per cent to which
a picture looks like its group's reference (100 for the reference); csv the header
"group,path,size,width,height,format,likeness,modified,encoding" and a row per picture. Then
"Picture Groups: N", "Pictures: N" (the pictures met), "Pictures Decoded: N", "Pictures From
Store: N" and "Pictures Not Read: N" go to standard error after the counts. A file that is not a
picture, is cut short or cannot be decoded is named with the reason among what could not be
read. The print store keeps what each decode gave, so that a later scan decodes only what
changed. With --keep,
only --trash and --delete act on pictures (a look-alike is not a copy: a link or shared blocks
would change a picture's content); each picture goes only while it and the picture that stays
are still the files the scan met, and one whose features came from the print store is decoded
again first and must still look like its reference.

Ctrl+C stops the scan; the groups found up to then are printed.

A folder that cannot be opened or listed, given or met on the way, a folder given that was
moved away during the scan, and a file that cannot be opened or read for its comparison are left
out, and the scan goes on. After the counts, standard error names the first 20 of them with the
reason, says how many more there were, and ends with a line such as
  Could not read 3 folders and 2 files; their copies may be missing from the groups.
A file that changed or went away since it was listed is not counted: nobody refused it.

With --keep, a copy is acted on only while it and the copy that stays are still the files the
scan met, reached without a symbolic link; any other copy is named on standard error with the
reason and stays. Then "Copies Done: N", "Copies Failed: N", "Changed Since Scan: N" and
"Bytes Freed: SIZE" go to standard error; with --trash the last is "Bytes Moved to the Trash:
SIZE", as nothing is freed until the trash is emptied. A file that could not be read is in no group,
so it is never the copy that stays, and what is acted on was read and compared in full all the
same.

Exit status:
  0    the scan read everything (and, with --keep, every copy was acted on)
  1    standard output could not be written (then nothing is acted on), a copy was not acted
       on, a folder cleaned up stayed (with --folders), the question before a clean-up was
       not answered yes, or memory ran out
  2    a usage error, or a clean-up without --yes while standard input is not a terminal
  3    a folder or a file could not be read: the groups printed may lack some copies (a
       clean-up still acts on the groups printed); given only when no other status applies
  130  Ctrl+C stopped the scan (the groups found up to then are printed) or the clean-up
       (what was done stays done)
)";

// Lets StopOnInterrupt, which takes no arguments, reach the engine; it stays null until Run has
// built the engine, and the handler is installed only after that.
corvane::ScanEngine* runningEngine = nullptr;
// Atomic because it is set from wherever the system delivers Ctrl+C and read by the clean-up
// through hooks.cancel. It is set during the scan too, but a stopped scan returns before any
// clean-up starts.
std::atomic<bool> cleanupCancelled{false};

// One handler serves both phases: during the scan StopScanning ends it and Run returns the
// interrupted status, and during a clean-up the flag is what stops it.
void StopOnInterrupt() {
  cleanupCancelled = true;
  if (runningEngine != nullptr) {
    runningEngine->StopScanning();
  }
}

// Reads the value of an option given as "--name VALUE" or "--name=VALUE"; nothing when missing.
std::optional<std::string_view> OptionValue(std::string_view name,
                                            const std::vector<std::string>& arguments,
                                            std::size_t& i) {
  // The caller has already matched the name, so an '=' right after it marks the joined form:
  // "--keep=oldest" yields "oldest", and "--keep=" yields an empty value the caller must reject.
  const std::string_view argument = arguments[i];
  if (argument.size() > name.size() && argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  // In the separate form the next argument is taken whatever it looks like, and i moves past it so
  // the main loop skips it: "--protect --yes" protects a folder named --yes.
  if (i + 1 >= arguments.size()) return std::nullopt;
  return std::string_view(arguments[++i]);
}

// Refuses a second action even when it repeats the first, so "--trash --trash" is a usage error
// too.
bool SetAction(corvane::cli::CleanupRequest& request, corvane::CleanupAction action) {
  if (request.action) return false;
  request.action = action;
  return true;
}

std::unique_ptr<corvane::PrintStore> OpenPrintStore() {
  // Each store warning becomes one line on standard error; Run tests the result before using it.
  return corvane::PrintStore::OpenDefault([](const std::string& warning) {
    std::fprintf(stderr, "corvane-scan: %s\n", warning.c_str());
  });
}

std::optional<corvane::Likeness> ParseLikeness(std::string_view text) {
  // Exact, case-sensitive matches: "High" is refused.
  if (text == "exact") return corvane::Likeness::Exact;
  if (text == "high") return corvane::Likeness::High;
  if (text == "medium") return corvane::Likeness::Medium;
  return std::nullopt;
}

// What is wrong with the options for pictures, if anything; gives a picture clean-up without
// --keep its default rule.
std::optional<std::string> PictureProblem(const corvane::ScanOptions& options,
                                          corvane::cli::CleanupRequest& cleanup, bool folders,
                                          bool keepGiven) {
  // Without --similar-pictures only largest-picture needs checking, as it means nothing elsewhere.
  if (!options.similarPictures) {
    if (cleanup.largestPicture) return "--keep largest-picture goes with --similar-pictures";
    return std::nullopt;
  }
  if (folders) return "--similar-pictures cannot be combined with --folders";
  // Comparing the optional with an action is false when none was given, so this fires only for a
  // clean-up actually asked for.
  if (cleanup.action == corvane::CleanupAction::HardLink ||
      cleanup.action == corvane::CleanupAction::ShareSpace) {
    return "--link and --dedupe cannot act on pictures that look alike: they are not copies, and "
           "a link or shared blocks would change a picture's content; use --trash or --delete";
  }
  // An action without --keep gets largest-picture as its rule here. This must happen before
  // RequestProblem, which would otherwise refuse --trash without --keep.
  if (cleanup.action && !keepGiven) {
    cleanup.rule = corvane::KeepRule{corvane::KeepRule::Kind::FirstFound, {}};
    cleanup.largestPicture = true;
  }
  return std::nullopt;
}

// Returns the usage status so that each caller can simply return UsageError(...).
int UsageError(const std::string& message) {
  std::fprintf(stderr, "corvane-scan: %s\nTry 'corvane-scan --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

// The first line as help2man and other GNU tools expect it: the program, its package, the version.
void PrintVersion(corvane::cli::StandardOutput& out) {
  using corvane::VersionString;
  const std::string text = "corvane-scan (" + VersionString("ProductName") + ") " +
                           VersionString("FileVersion") + "\n" + VersionString("LegalCopyright") +
                           "\n";
  out.Write(text);
}

void PrintVolumes(corvane::cli::StandardOutput& out) {
  std::vector<corvane::Volume> drives;
  // GetDrives fills the list the window offers; each volume goes out as DriveLine's text followed
  // by a line end.
  corvane::GetDrives(drives);
  for (const corvane::Volume& row : drives) {
    out.Write(corvane::DriveLine(row));
    out.Write("\n");
  }
}

void PrintPictureCounts(const corvane::ScanEngine& engine) {
  // Pictures Not Read is what was met minus what was decoded or came from the store: 120 met, 90
  // decoded and 25 from the store give 5. After a stop it is printed as 0.
  const std::int64_t read = engine.PicturesDecoded() + engine.PicturesFromStore();
  std::fprintf(stderr,
               "Picture Groups: %zu\nPictures: %lld\nPictures Decoded: %lld\n"
               "Pictures From Store: %lld\nPictures Not Read: %lld\n",
               engine.PictureGroups().size(), static_cast<long long>(engine.PicturesMet()),
               static_cast<long long>(engine.PicturesDecoded()),
               static_cast<long long>(engine.PicturesFromStore()),
               static_cast<long long>(engine.StopRequested() ? 0 : engine.PicturesMet() - read));
}

// Everything written to standard output reached it, or the reason it did not is on standard error.
bool OutputReached(corvane::cli::StandardOutput& out) {
  // Only a non-zero error code from Finish is reported, with its message, on standard error.
  const std::error_code error = out.Finish();
  if (!error) return true;
  std::fprintf(stderr, "corvane-scan: standard output: %s\n", error.message().c_str());
  return false;
}

int Run(int argc, char** argv) {
  // Set before anything is written, so every byte of output, the help included, goes out
  // untranslated.
  corvane::cli::UseBinaryOutput();
  // A reader that went away is an error to report (EPIPE), not a silent end.
  corvane::cli::IgnoreBrokenPipe();
  corvane::cli::StandardOutput out;
  const std::vector<std::string> arguments = corvane::cli::ProgramArguments(argc, argv);
  corvane::ScanOptions options;
  corvane::cli::CleanupRequest cleanup;
  corvane::GroupFormat format = corvane::GroupFormat::Fdupes;
  std::vector<std::string> roots;
  bool useStore = true;
  bool forgetStore = false;
  bool folders = false;
  bool keepGiven = false;
  bool optionsEnded = false;
  // Arguments are read left to right. Checks that span several options wait until after the loop,
  // so their order there, not the order on the command line, decides which error is told.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Any argument not starting with two dashes is a folder, a single-dash one such as -x
    // included. After "--" every argument is a folder, so "-- --yes" scans a folder named --yes.
    if (optionsEnded || !argument.starts_with("--")) {
      roots.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      // --help, --version and --volumes end the run at once and leave later arguments unchecked:
      // "--help --bogus" prints the help and succeeds, while "--bogus --help" is a usage error.
      out.Write(kHelp);
      return OutputReached(out) ? kExitOk : kExitFailed;
    } else if (argument == "--version") {
      PrintVersion(out);
      return OutputReached(out) ? kExitOk : kExitFailed;
    } else if (argument == "--volumes") {
      PrintVolumes(out);
      return OutputReached(out) ? kExitOk : kExitFailed;
    } else if (argument == "--skip-hidden") {
      options.skipHidden = true;
    } else if (argument == "--skip-system") {
      options.skipSystem = true;
    } else if (argument == "--skip-exe") {
      options.skipExe = true;
    } else if (argument == "--skip-dll") {
      options.skipDll = true;
    } else if (argument == "--exe-only") {
      options.exeOnly = true;
    } else if (argument == "--dot-files") {
      options.dotFiles = true;
    } else if (argument == "--any-name") {
      options.anyName = true;
    } else if (argument == "--include-empty") {
      options.includeEmpty = true;
    } else if (argument == "--similar-pictures") {
      options.similarPictures = true;
    } else if (argument == "--likeness" || argument.starts_with("--likeness=")) {
      const std::optional<std::string_view> value = OptionValue("--likeness", arguments, i);
      const auto level = value ? ParseLikeness(*value) : std::nullopt;
      if (!level) return UsageError("--likeness takes exact, high or medium");
      options.likeness = *level;
    } else if (argument == "--keep" || argument.starts_with("--keep=")) {
      const std::optional<std::string_view> value = OptionValue("--keep", arguments, i);
      // Each --keep sets both fields again, so the last one wins: "--keep largest-picture --keep
      // oldest" leaves an Oldest rule and largestPicture false. A missing or unknown value leaves
      // rule empty, which is refused just below.
      cleanup.largestPicture = value && *value == "largest-picture";
      cleanup.rule = cleanup.largestPicture
                         ? corvane::KeepRule{corvane::KeepRule::Kind::FirstFound, {}}
                         : (value ? corvane::cli::ParseKeepRule(*value) : std::nullopt);
      if (!cleanup.rule) {
        return UsageError(
            "--keep takes largest-picture, first, oldest, newest, shortest or under:FOLDER");
      }
      // Tells PictureProblem that the rule came from the user and not from the default it fills
      // in.
      keepGiven = true;
    } else if (argument == "--protect" || argument.starts_with("--protect=")) {
      const std::optional<std::string_view> value = OptionValue("--protect", arguments, i);
      // An empty value, from "--protect=" or an empty argument after it, is refused as naming no
      // folder.
      if (!value || value->empty()) return UsageError("--protect takes a folder");
      cleanup.protect.emplace_back(*value);
    } else if (argument == "--format" || argument.starts_with("--format=")) {
      const std::optional<std::string_view> value = OptionValue("--format", arguments, i);
      const auto chosen = value ? corvane::ParseGroupFormat(*value) : std::nullopt;
      if (!chosen) {
        return UsageError("--format takes fdupes, json, csv or null");
      }
      format = *chosen;
    } else if (argument == "--trash" || argument == "--delete" || argument == "--link" ||
               argument == "--dedupe") {
      // Only these four strings reach here, so the last branch is --dedupe.
      const corvane::CleanupAction action =
          argument == "--trash"    ? corvane::CleanupAction::MoveToTrash
          : argument == "--delete" ? corvane::CleanupAction::Delete
          : argument == "--link"   ? corvane::CleanupAction::HardLink
                                   : corvane::CleanupAction::ShareSpace;
      if (!SetAction(cleanup, action)) {
        return UsageError("only one of --trash, --delete, --link and --dedupe");
      }
    } else if (argument == "--bytes") {
      // Also makes the Bytes Read line after the scan a plain count, not only the clean-up's
      // sizes.
      cleanup.plainBytes = true;
    } else if (argument == "--yes") {
      cleanup.yes = true;
    } else if (argument == "--folders") {
      folders = true;
    } else if (argument == "--no-store") {
      useStore = false;
    } else if (argument == "--forget-store") {
      forgetStore = true;
    } else {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
  }
  // PictureProblem goes first because it may fill in the rule that RequestProblem requires. The
  // folder check comes after the request is known whole, so --protect folders are looked up only
  // when they go with an action.
  if (const std::optional<std::string> problem =
          PictureProblem(options, cleanup, folders, keepGiven)) {
    return UsageError(*problem);
  }
  if (options.Conflicting()) {
    return UsageError("--exe-only cannot be combined with --skip-exe or --skip-dll");
  }
  if (const std::optional<std::string> problem = corvane::cli::RequestProblem(cleanup)) {
    return UsageError(*problem);
  }
  if (const std::optional<std::string> problem = corvane::cli::CheckProtectedFolders(cleanup)) {
    return UsageError(*problem);
  }
  // The walk names the folders below a root given through a symbolic link by their real path.
  if (cleanup.rule && cleanup.rule->kind == corvane::KeepRule::Kind::Below) {
    // Runs only for an under: rule and after the protected folders are checked: the folder as
    // written is replaced by its path with links resolved, so it compares with the paths the scan
    // prints.
    cleanup.rule->folder = corvane::platform::PathWithoutLinks(cleanup.rule->folder);
  }
  // Checked after the protected folders are looked up, so a missing --protect folder is reported
  // before this mistake.
  if (options.includeEmpty && !options.anyName) {
    return UsageError("--include-empty needs --any-name");
  }
  if (roots.empty()) {
    return UsageError("no folder to scan");
  }

  // Before anything else is scanned or acted on: whatever a clean-up that stopped left aside.
  const corvane::platform::AsideRecovery recovery = corvane::platform::RecoverLeftAside();
  for (const std::string& line :
       {corvane::platform::RecoveryLine(recovery), corvane::platform::LeftAloneLine(recovery)}) {
    // Each line is empty when there is nothing to tell, and is then skipped.
    if (!line.empty()) std::fprintf(stderr, "corvane-scan: %s\n", line.c_str());
  }

  corvane::cli::PictureDecoding pictures;
  if (options.similarPictures) {
    // The decoder is opened only for a picture run; failing to open it is a usage error, with the
    // reason from whyNone.
    pictures = corvane::cli::OpenPictureDecoder();
    if (!pictures.decoder) return UsageError("--similar-pictures: " + pictures.whyNone);
  }

  const std::unique_ptr<corvane::PrintStore> store =
      useStore || forgetStore ? OpenPrintStore() : nullptr;
  // store may be null here, so it is tested before ForgetAll.
  if (store && forgetStore) store->ForgetAll();
  corvane::ScanEngine engine;
  if (useStore) engine.UsePrintStore(store.get());
  engine.UsePictureDecoder(pictures.decoder.get());
  // Set before the handler is installed, so an interrupt always finds the engine it should stop.
  runningEngine = &engine;
  corvane::cli::CallOnInterrupt(StopOnInterrupt);

  // Returns once the walk ends or is stopped; everything below reads the engine's results.
  engine.Run(roots, options);

  // One writer serves all three kinds of output, each going through out, so OutputReached sees
  // every failed write.
  const auto write = [&out](std::string_view text) { out.Write(text); };
  std::vector<corvane::FolderCopySet> folderSets;
  if (folders) {
    // The folder sets are kept, not only written, so that a clean-up acts on the very sets that
    // were listed.
    folderSets = corvane::FindFolderCopies(engine.Groups(), engine.Folders());
    corvane::WriteFolderSets(folderSets, format, write);
  } else if (options.similarPictures) {
    corvane::WritePictureGroups(engine.PictureGroups(), format, write);
  } else {
    corvane::WriteGroups(engine.Groups(), format, write);
  }
  // Checked before the counts go to standard error, so a failure of standard output is named above
  // them.
  const bool written = OutputReached(out);
  // The counts are printed even when the scan was stopped or standard output failed.
  std::fprintf(stderr, "Files Scanned: %d\nFiles Found: %d\n", engine.FilesScanned(),
               engine.FilesFound());
  // The count of folder sets follows the file counts directly, before Prints Reused.
  if (folders) std::fprintf(stderr, "Folder Sets: %zu\n", folderSets.size());
  std::fprintf(stderr, "Prints Reused: %lld\nBytes Read: %s\n",
               static_cast<long long>(engine.PrintsReused()),
               corvane::cli::SummarySize(engine.BytesRead(), cleanup.plainBytes).c_str());
  if (options.similarPictures) PrintPictureCounts(engine);
  // Kept for the exit status at the end; a clean-up outcome other than Done takes precedence over
  // it.
  const corvane::UnreadSummary unread = engine.Unread();
  corvane::cli::PrintUnread(unread);
  // A stopped scan ends here with the groups found so far already written; no clean-up follows,
  // even with --keep.
  if (engine.StopRequested()) {
    return kExitInterrupted;
  }
  // Nothing is acted on that the user could not see listed.
  if (!written) {
    if (cleanup.action) std::fputs("corvane-scan: no copy was acted on\n", stderr);
    return kExitFailed;
  }
  if (cleanup.action) {
    std::optional<corvane::PictureRecheck> recheck;
    // A recheck exists only for a picture run and is dereferenced only in the picture branch
    // below; Know gives it the groups it checks against.
    if (options.similarPictures) {
      recheck.emplace(*pictures.decoder, options.likeness);
      recheck->Know(engine.PictureGroups());
    }
    const corvane::cli::CleanupExit cleaned =
        folders
            ? corvane::cli::RunFolderCleanup(engine.Groups(), folderSets, cleanup, cleanupCancelled)
        : options.similarPictures
            ? corvane::cli::RunPictureCleanup(engine.PictureGroups(), *recheck, cleanup,
                                              cleanupCancelled)
            : corvane::cli::RunCleanup(engine.Groups(), cleanup, cleanupCancelled);
    // Every outcome but Done ends the run at once with its own status; Refused becomes the usage
    // status, so the not-all-read status is reached only after a clean-up that did everything.
    switch (cleaned) {
      case corvane::cli::CleanupExit::Done:
        break;
      case corvane::cli::CleanupExit::NotAllDone:
        return kExitFailed;
      case corvane::cli::CleanupExit::Refused:
        return kExitUsage;
      case corvane::cli::CleanupExit::Cancelled:
        return kExitInterrupted;
    }
  }
  // A copy left unread joined no group, so what the clean-up did was verified all the same.
  return unread.Any() ? kExitNotAllRead : kExitOk;
}

}  // namespace

// Memory running out anywhere in Run ends with the failure status and one line on standard error.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("corvane-scan: out of memory\n", stderr);
    return kExitFailed;
  }
}
