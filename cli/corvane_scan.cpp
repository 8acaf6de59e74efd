// corvane-scan: the duplicate search without a window, for scripts and benchmarks.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan_engine.h"
#include "engine/volume_table.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFolderFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 128 + SIGINT;

constexpr std::string_view kHelp =
    R"(Usage: corvane-scan [OPTION]... ROOT...
Finds duplicate files below the given folders: files with the same name (letter case aside),
the same size and byte-identical content. The folders are walked one after the other, in the
order given; each walk stays on the file system of its folder and never follows a symbolic link.

Options (each filters files, never folders):
  --skip-hidden   skip files marked hidden (on file systems that keep DOS attributes)
  --skip-system   skip files marked system (on file systems that keep DOS attributes)
  --skip-exe      skip files ending in .exe
  --skip-dll      skip files ending in .dll, .drv or .sys
  --exe-only      only files ending in .exe, .dll, .drv or .sys
                  (cannot be combined with --skip-exe or --skip-dll)
  --volumes       list the volumes the window offers for scanning, one line each: the
                  label, a blank and the mount point in parentheses; then exit
  --help          show this text

Output: each group of copies as the full paths of its copies, one per line, in the order in
which they were found, followed by an empty line; the groups in the order in which they were
found. Paths are written as their raw bytes. Then "Files Scanned: N" and "Files Found: N"
(the number of groups) go to standard error.

Ctrl+C stops the scan; the groups found up to then are printed.

A folder that cannot be opened or listed, given or met on the way, is named on standard error
with the reason; the scan goes on without what it holds.

Exit status: 0 on success, 1 if a folder could not be listed (the groups printed then leave out
what it holds), 2 for a usage error, 130 when Ctrl+C stopped the scan (the groups printed are
then only those found up to the stop).
)";

corvane::ScanEngine* runningEngine = nullptr;

void StopOnInterrupt(int) {
  if (runningEngine != nullptr) {
    runningEngine->StopScanning();
  }
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "corvane-scan: %s\nTry 'corvane-scan --help' for more information.\n",
               message.c_str());
  return kExitUsage;
}

void PrintGroups(const corvane::DuplicateIndex& groups) {
  for (const corvane::DuplicateGroup& group : groups) {
    for (std::size_t i = 0; i < group.LocationCount(); ++i) {
      const std::string path = group.FullPath(i);
      std::fwrite(path.data(), 1, path.size(), stdout);
      std::fputc('\n', stdout);
    }
    std::fputc('\n', stdout);
  }
}

void PrintVolumes() {
  std::vector<corvane::Volume> drives;
  corvane::GetDrives(drives);
  for (const corvane::Volume& row : drives) {
    const std::string line = corvane::DriveLine(row);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  corvane::ScanOptions options;
  std::vector<std::string> roots;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || !argument.starts_with("--")) {
      roots.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      return kExitOk;
    } else if (argument == "--volumes") {
      PrintVolumes();
      return kExitOk;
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
    } else {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
  }
  if (options.Conflicting()) {
    return UsageError("--exe-only cannot be combined with --skip-exe or --skip-dll");
  }
  if (roots.empty()) {
    return UsageError("no folder to scan");
  }

  corvane::ScanEngine engine;
  runningEngine = &engine;
  struct sigaction action {};
  action.sa_handler = StopOnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  bool folderFailed = false;
  const auto reportFolder = [&](const std::string& folder, std::error_code reason) {
    folderFailed = true;
    std::fprintf(stderr, "corvane-scan: %s: %s\n", folder.c_str(), reason.message().c_str());
  };
  corvane::ScanHooks hooks;
  hooks.rootFailed = reportFolder;
  hooks.folderFailed = reportFolder;
  engine.Run(roots, options, hooks);

  PrintGroups(engine.Groups());
  std::fflush(stdout);
  std::fprintf(stderr, "Files Scanned: %d\nFiles Found: %d\n", engine.FilesScanned(),
               engine.FilesFound());
  if (engine.StopRequested()) {
    return kExitInterrupted;
  }
  return folderFailed ? kExitFolderFailed : kExitOk;
}
