// corvane-scan as scripts see it: its output, its messages and its exit status.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli/exit_status.h"
#include "engine/export/readable_size.h"
#include "engine/scan/volume_table.h"
#ifdef _WIN32
#include "engine/platform/windows/handle_facts.h"
#include "engine/platform/windows/wide_text.h"
#else
#include "engine/platform/linux/aside_record.h"
#include "tests/engine/file_system_image.h"
#endif
#include "engine/store/print_store.h"
#include "engine/store/remembered_prints.h"
#include "tests/engine/test_tree.h"

#ifndef _WIN32
// environ is passed to posix_spawn so that each child inherits this process's environment,
// including the cache folder set below.
extern char** environ;
#endif

namespace corvane::testing {
namespace {

// corvane-scan keeps its prints in the cache folder: this process's own, never the user's.
const TempTree& PrivateCache() {
  // A function-local static makes sure the tree exists before cacheHome, a namespace-scope object,
  // asks for its root.
  static const TempTree cache;
  return cache;
}
// This is set while the test binary starts, before any test runs, so every spawned scan keeps its
// prints in the private tree.
const ScopedEnvironment cacheHome{"XDG_CACHE_HOME", PrivateCache().Root()};

// A value of -1 in a number means it was not learnt, either because the process could not be
// started or because the messages lacked the store's counts.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;  // without the print store's two counts, which are kept below
  std::int64_t printsReused = -1;
  std::int64_t bytesRead = -1;
};

// The print store's counts follow "Files Found"; most tests compare the other messages alone.
Outcome WithStoreCountsApart(Outcome outcome) {
  // "Bytes Read: 12 bytes", or "Bytes Read: 1.5 kB (1,500 bytes)".
  static const std::regex counts(
      "Prints Reused: ([0-9]+)\nBytes Read: (?:[0-9]+\\.[0-9] [kMGTPE]B \\()?([0-9,]+) "
      "bytes?\\)?\n");
  // For "Prints Reused: 3\nBytes Read: 1.5 kB (1,500 bytes)\n", group 1 is 3 and group 2 is 1,500,
  // which becomes 1500 once the commas are erased.
  std::smatch found;
  if (std::regex_search(outcome.err, found, counts)) {
    std::string bytes = found[2];
    std::erase(bytes, ',');
    outcome.printsReused = std::stoll(found[1]);
    outcome.bytesRead = std::stoll(bytes);
    // The matched lines are cut out of err, so that tests can compare the rest of the messages to
    // exact text.
    outcome.err.erase(static_cast<std::size_t>(found.position(0)),
                      static_cast<std::size_t>(found.length(0)));
  }
  return outcome;
}

std::string ReadWhole(const std::string& path) {
  // The file is opened in binary mode, so line ends and odd bytes come back exactly as the child
  // wrote them.
  std::ifstream in(NativePath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#ifdef _WIN32
// The Windows null device, which gives the child an empty standard input.
constexpr const char* kNoInput = "NUL";

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a quote
// doubled.
void AppendQuoted(const std::wstring& argument, std::wstring& line) {
  // The leading blank separates this argument from the one before it, and the opening quote keeps
  // blanks inside it.
  line += L" \"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are counted and written only on reaching the next character. Before a quote they
    // are doubled and one more escapes the quote, so two backslashes and a quote become five
    // backslashes and a quote. Before any other character they stay as they were.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes are doubled because the closing quote follows them.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // The handle is made inheritable so that CreateProcessW, called with inheritance on, can pass it
  // as one of the child's standard handles.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(platform::FromWtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, disposition, 0, nullptr);
}

// Runs corvane-scan with the arguments, its output and errors going to files.
Outcome RunScan(const std::vector<std::string>& arguments, const std::string& input = kNoInput) {
  // io outlives the child, because its files receive the child's output and errors and are read
  // back afterwards.
  TempTree io;
  const std::string outPath = io.Path("out");
  const std::string errPath = io.Path("err");
  std::wstring line = L"corvane-scan";
  for (const std::string& argument : arguments) AppendQuoted(platform::FromWtf8(argument), line);
  const platform::ScopedHandle in(Inheritable(input, GENERIC_READ, OPEN_EXISTING));
  const platform::ScopedHandle out(Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS));
  const platform::ScopedHandle err(Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.Get();
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION process{};
  Outcome outcome;
  // If the child cannot be started, the outcome keeps status -1 and empty texts.
  if (!::CreateProcessW(platform::FromWtf8(CORVANE_SCAN_BINARY).c_str(), line.data(), nullptr,
                        nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return outcome;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // The exit code is read only after the wait, so it is the code of the finished process.
  outcome.status = static_cast<int>(status);
  outcome.out = ReadWhole(outPath);
  outcome.err = ReadWhole(errPath);
  return WithStoreCountsApart(outcome);
}
#else
constexpr const char* kNoInput = "/dev/null";

// Runs corvane-scan with the arguments; `whileRunning` gets the process id.
// `output` takes the place of the file that standard output goes to.
Outcome RunScan(const std::vector<std::string>& arguments,
                const std::function<void(pid_t)>& whileRunning = {},
                const std::string& input = kNoInput, const std::string& output = {}) {
  TempTree io;
  // A given output path replaces the temporary file; in that case nothing is read back from it.
  const std::string outPath = output.empty() ? io.Path("out") : output;
  const std::string errPath = io.Path("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is opened read-write with O_NOCTTY, so the path may be the null device or a
  // pseudo-terminal without that terminal becoming the child's controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<std::string> all = {CORVANE_SCAN_BINARY};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  // argv points into the strings held by all, which must outlive the spawn.
  for (auto& argument : all) argv.push_back(argument.data());
  // posix_spawn requires the argument vector to end with a null pointer.
  argv.push_back(nullptr);
  pid_t child = 0;
  Outcome outcome;
  if (posix_spawn(&child, CORVANE_SCAN_BINARY, &actions, nullptr, argv.data(), environ) != 0) {
    return outcome;
  }
  posix_spawn_file_actions_destroy(&actions);
  // whileRunning runs before the wait, while the child is alive, so it can signal the child, feed
  // its terminal or start another scan.
  if (whileRunning) whileRunning(child);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal reports -1 here. A test that expects 128 + SIGINT therefore needs
  // the program to exit with that status itself.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = output.empty() ? ReadWhole(outPath) : std::string();
  outcome.err = ReadWhole(errPath);
  return WithStoreCountsApart(outcome);
}

#endif

#ifndef _WIN32  // names of any bytes
// Paths are printed as raw bytes, each group followed by an empty line. A name holding a newline
// and a byte that is not UTF-8 comes out unchanged.
TEST(CorvaneScan, PrintsGroupsAsRawPathsWithAnEmptyLineAfterEach) {
  TempTree tree;
  const std::string odd = "new\nline \xFF.txt";
  tree.File("a/" + odd, "1");
  tree.File("b/" + odd, "1");
  tree.File("a/lonely", "2");
  // The second root ends in a slash, and its paths still come out with a single separator.
  const Outcome outcome = RunScan({tree.Path("a"), tree.Path("b") + "/"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, tree.Path("a/" + odd) + "\n" + tree.Path("b/" + odd) + "\n\n");
  // a/lonely has no copy, so three files are scanned and one group is found.
  EXPECT_EQ(outcome.err, "Files Scanned: 3\nFiles Found: 1\n");
}
#endif

TEST(CorvaneScan, AMissingRootIsNamedAndTheOthersAreScanned) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  const Outcome outcome = RunScan({tree.Path("a"), tree.Path("gone"), tree.Path("b")});
  // The missing root gives status 3 even though the other roots were scanned and their group
  // printed.
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out, tree.Path("a/x") + "\n" + tree.Path("b/x") + "\n\n");
  // The missing root is named after the counts and is counted as one folder that could not be
  // read.
  EXPECT_THAT(outcome.err,
              ::testing::EndsWith("Files Found: 1\ncorvane-scan: " + tree.Path("gone") +
                                  ": No such file or directory\nCould not read 1 folder; their "
                                  "copies may be missing from the groups.\n"));
}

#ifndef _WIN32  // permission bits
TEST(CorvaneScan, WhatCouldNotBeReadIsNamedAfterTheGroupsAndTheExitStatusSaysSo) {
  TempTree tree;
  tree.File("a/open/x", "1");
  tree.File("b/open/x", "1");
  tree.File("a/closed/y", "2");
  tree.File("a/locked", "3");
  // The chmod calls below make a/closed and a/locked unreadable to the unprivileged user, and open
  // b/open fully.
  tree.File("b/locked", "3");
  ::chmod(tree.Path("a/closed").c_str(), 0);
  ::chmod(tree.Path("a/locked").c_str(), 0);
  ::chmod(tree.Path("b/open").c_str(), 0777);  // for the clean-up below
  const std::string expectedOut = tree.Path("a/open/x") + "\n" + tree.Path("b/open/x") + "\n\n";
  const std::string expectedErr = "corvane-scan: " + tree.Path("a/closed") +
                                  ": Permission denied\ncorvane-scan: " + tree.Path("a/locked") +
                                  ": Permission denied\nCould not read 1 folder and 1 file; their "
                                  "copies may be missing from the groups.\n";
  // RunUnprivileged hands back the callback's result: 0 when both runs said what was expected, 1
  // when the scan differed, and 2 when the clean-up differed.
  const int status = RunUnprivileged([&] {
    // Another user, who may not write the tests' print store.
    const Outcome scan = RunScan({"--no-store", tree.Path("a"), tree.Path("b")});
    // The locked pair forms no group, because only one of its two copies could be read.
    const bool scanSaid = scan.status == 3 && scan.out == expectedOut &&
                          scan.err == "Files Scanned: 4\nFiles Found: 1\n" + expectedErr;
    // The clean-up acts on what was read and compared all the same.
    const Outcome cleanup = RunScan(
        {"--no-store", "--keep", "first", "--delete", "--yes", tree.Path("a"), tree.Path("b")});
    const bool cleanupSaid =
        cleanup.status == 3 && cleanup.out == expectedOut &&
        cleanup.err.find(expectedErr + "Copies Done: 1\n") != std::string::npos &&
        !Exists(tree.Path("b/open/x"));
    // The clean-up is checked only when the scan passed, so a 2 points at the clean-up alone.
    return scanSaid ? (cleanupSaid ? 0 : 2) : 1;
  });
  EXPECT_EQ(status, 0);
}
#endif

TEST(CorvaneScan, OptionsAreAppliedAndConflictsRefused) {
  TempTree tree;
  tree.File("a/setup.exe", "e");
  tree.File("b/setup.exe", "e");
  tree.File("a/notes.txt", "n");
  tree.File("b/notes.txt", "n");
  const auto roots = std::vector<std::string>{tree.Path("a"), tree.Path("b")};

  auto skipExe = std::vector<std::string>{"--skip-exe"};
  skipExe.insert(skipExe.end(), roots.begin(), roots.end());
  const std::string skipExeOut =
      tree.Path("a/notes.txt") + "\n" + tree.Path("b/notes.txt") + "\n\n";
  // --skip-exe leaves both setup.exe copies out, so only the notes group is printed.
  EXPECT_EQ(RunScan(skipExe).out, skipExeOut);

  // Dot files are left out unless asked for.
  tree.File("a/.profile", "p");
  tree.File("b/.profile", "p");
  const std::string dotGroup = tree.Path("a/.profile") + "\n" + tree.Path("b/.profile") + "\n\n";
  // Without --dot-files the .profile pair is not listed at all.
  EXPECT_THAT(RunScan(roots).out, ::testing::Not(::testing::HasSubstr(".profile")));
  auto dotFiles = std::vector<std::string>{"--dot-files", "--skip-exe"};
  dotFiles.insert(dotFiles.end(), roots.begin(), roots.end());
  const std::string withDotFiles = RunScan(dotFiles).out;
  EXPECT_THAT(withDotFiles, ::testing::HasSubstr(dotGroup));
  // The size check shows the output holds the dot group and the notes group and nothing else.
  EXPECT_EQ(withDotFiles.size(), dotGroup.size() + skipExeOut.size());

  auto exeOnly = std::vector<std::string>{"--exe-only"};
  exeOnly.insert(exeOnly.end(), roots.begin(), roots.end());
  EXPECT_EQ(RunScan(exeOnly).out,
            tree.Path("a/setup.exe") + "\n" + tree.Path("b/setup.exe") + "\n\n");

  // Each refused line is a usage error: two filters that contradict each other, an unknown option,
  // or no arguments at all. None of them prints anything to standard output.
  for (const auto& refused :
       std::vector<std::vector<std::string>>{{"--exe-only", "--skip-exe", tree.Root()},
                                             {"--skip-dll", "--exe-only", tree.Root()},
                                             {"--no-such-option", tree.Root()},
                                             {}}) {
    const Outcome outcome = RunScan(refused);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("corvane-scan: "));
  }

  const Outcome help = RunScan({"--help"});
  EXPECT_EQ(help.status, 0);
  // --help must mention every filter option tested here.
  for (const char* option : {"--skip-hidden", "--skip-system", "--skip-exe", "--skip-dll",
                             "--exe-only", "--dot-files"}) {
    EXPECT_THAT(help.out, ::testing::HasSubstr(option));
  }
}

// The statuses a part of a text describes, in its order: the numbers that open its lines that
// match `line`.
std::vector<int> StatusesIn(const std::string& text, const std::regex& line) {
  std::vector<int> statuses;
  std::istringstream lines(text);
  std::smatch found;
  for (std::string each; std::getline(lines, each);) {
    // regex_match must cover the whole line, and group 1 captures the status number.
    if (std::regex_match(each, found, line)) statuses.push_back(std::stoi(found[1]));
  }
  return statuses;
}

// --help and the manual page each describe every status the program ends with, once.
TEST(CorvaneScan, HelpAndManualPageDescribeEveryExitStatus) {
  // every holds the statuses in their declared order, so both texts must list them in that order,
  // each once.
  const std::vector<int> every(cli::kExitStatuses.begin(), cli::kExitStatuses.end());
  const std::string help = RunScan({"--help"}).out;
  const std::size_t block = help.find("\nExit status:\n");
  ASSERT_NE(block, std::string::npos);
  // A status line in the help is two blanks, the number, blanks and a description; such a line
  // with the number 2 gives 2.
  EXPECT_EQ(StatusesIn(help.substr(block), std::regex(R"(  (\d+) +\S.*)")), every);
#ifndef _WIN32  // the manual page is Linux's
  const std::string manual = ReadWhole(CORVANE_SCAN_MANUAL);
  const std::size_t section = manual.find("[EXIT STATUS]\n");
  ASSERT_NE(section, std::string::npos);
  // The section runs up to the next line that opens with a bracket, or to the end of the page when
  // find gives npos, since substr clamps the length.
  const std::string statusSection = manual.substr(section, manual.find("\n[", section) - section);
  // In the manual page a status is written as the bold macro .B followed by the number.
  EXPECT_EQ(StatusesIn(statusSection, std::regex(R"(\.B (\d+))")), every);
#endif
}

#ifndef _WIN32  // signals
// Whether `child` has set its own handler for Ctrl+C yet (the caught signals in its status).
bool CatchesInterrupt(pid_t child) {
  // The proc status file of the child lists SigCgt, the mask of caught signals written in hex.
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0)
      return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1U) != 0;
  }
  // A missing status file or a missing SigCgt line gives false, as when the child has already
  // gone.
  return false;
}

TEST(CorvaneScan, InterruptStopsTheScanAndPrintsWhatWasFound) {
  TempTree tree;
  tree.SmallAndHugeCopies("first", "second");
  const Outcome outcome = RunScan({tree.Path("first"), tree.Path("second")}, [](pid_t child) {
    // A slow start (a sanitizer build on a busy machine) must not meet Ctrl+C before the program
    // can: it would end it as the system does, not as the program does.
    for (int wait = 0; wait < 3000 && !CatchesInterrupt(child); ++wait) {
      // The polling runs every 10 ms, at most 3000 times, about 30 seconds, and the signal is sent
      // afterwards even if the handler never appeared.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A further 300 ms gives the scan time to get under way before the interrupt arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGINT);
  });
  EXPECT_EQ(outcome.status, 128 + SIGINT);  // a stopped scan is not a complete one
  // The group the scan had found before the interrupt is still printed.
  EXPECT_EQ(outcome.out, tree.Path("first/small") + "\n" + tree.Path("second/small") + "\n\n");
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("Files Found: 1\n"));
}
#endif

TEST(CorvaneScan, VolumesListsTheDriveLinesOfThisMachine) {
  std::vector<Volume> drives;
  // The test reads the mount list itself, so the expected lines hold on whichever machine runs it.
  GetDrives(drives);
  std::string expected;
  for (const Volume& row : drives) expected += DriveLine(row) + "\n";

  const Outcome outcome = RunScan({"--volumes"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, expected);
#ifdef _WIN32
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("(C:\\)\n"));  // the system drive
#else
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("(/)\n"));  // the root file system is always there
#endif
}

// The version of the build, as the window's caption shows it; the first line as help2man reads it.
TEST(CorvaneScan, VersionIsTheProjectsVersion) {
  const Outcome outcome = RunScan({"--version"});
  EXPECT_EQ(outcome.status, 0);
  // CORVANE_VERSION is joined to the surrounding literals at compile time.
  EXPECT_THAT(outcome.out, ::testing::StartsWith("corvane-scan (Corvane) " CORVANE_VERSION "\n"));
  EXPECT_THAT(outcome.out, ::testing::HasSubstr("Copyright"));
  EXPECT_THAT(RunScan({"--help"}).out, ::testing::HasSubstr("--version"));
}

// ---- --format: each format read back to the exact bytes ----

// The groups as names and paths; groups are compared as a set, since the order in which a folder
// lists its files is the file system's.
struct ReadGroup {
  // A group's name and its paths in output order; operator< lets groups sit in a std::set.
  std::string name;
  std::vector<std::string> paths;
  friend bool operator<(const ReadGroup& a, const ReadGroup& b) {
    return std::tie(a.name, a.paths) < std::tie(b.name, b.paths);
  }
  // Equality compares the name and the paths in their order.
  friend bool operator==(const ReadGroup&, const ReadGroup&) = default;
};

// Each character adds six bits, and once eight or more are held, the top eight form a byte. For
// example, "QQ==" gives 16 and then 16*64 + 16 = 1040; held drops from 12 to 4, 1040 >> 4 is 65,
// and the result is "A".
std::string FromBase64(std::string_view text) {
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    // Padding ends the text, and any bits still held are dropped.
    if (c == '=') break;
    // Only the lowest held + 8 bits are ever read, so bits shifted out of the 32-bit value are
    // never needed.
    bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return out;
}

// A JSON string, or {"bytes_base64":"..."}, starting at `at`; `at` ends past it.
std::string JsonText(const std::string& text, std::size_t& at) {
  // 17 is the length of the prefix {"bytes_base64":" ; the value runs to the next quote, and at
  // moves past that quote and the closing brace.
  if (text.compare(at, 17, R"({"bytes_base64":")") == 0) {
    const std::size_t start = at + 17;
    const std::size_t end = text.find('"', start);
    at = end + 2;
    return FromBase64(std::string_view(text).substr(start, end - start));
  }
  std::string out;
  // at starts on the opening quote, which ++at steps over; the loop stops on the closing quote,
  // which the final ++at passes.
  for (++at; text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const char escaped = text[++at];
    const std::map<char, char> simple = {{'n', '\n'}, {'r', '\r'},  {'t', '\t'},
                                         {'"', '"'},  {'\\', '\\'}, {'/', '/'}};
    if (escaped == 'u') {
      out += static_cast<char>(std::stoi(text.substr(at + 1, 4), nullptr, 16));  // < 0x80 only
      // at is left on the last hex digit, and the loop's ++at moves past it.
      at += 4;
    } else {
      // at() throws on an escape missing from the table, so an unexpected escape fails the test.
      out += simple.at(escaped);
    }
  }
  ++at;
  return out;
}

std::set<ReadGroup> ReadJson(const std::string& text) {
  std::set<ReadGroup> groups;
  // The whole output must be one object with a groups array and must end with a newline.
  EXPECT_TRUE(text.starts_with(R"({"groups":[)") && text.ends_with("]}\n")) << text;
  // Each group opens with {"name": . The loop finds the groups in turn, and the search for paths
  // stops at the start of the next group.
  for (std::size_t at = text.find(R"({"name":)"); at != std::string::npos;
       at = text.find(R"({"name":)", at)) {
    // 8 is the length of {"name":, so at lands on the value.
    at += 8;
    ReadGroup group{JsonText(text, at), {}};
    const std::size_t next = text.find(R"({"name":)", at);
    // 11 is the length of "created":" ; the 30 characters after it are a time with nine fraction
    // digits and a Z.
    const std::size_t created = text.find(R"("created":")", at) + 11;
    EXPECT_TRUE(std::regex_match(text.substr(created, 30),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}Z)")));
    // path < next also ends the loop for the last group, where next is npos, because find then
    // gives npos too.
    for (std::size_t path = text.find(R"({"path":)", at); path < next;
         path = text.find(R"({"path":)", path)) {
      path += 8;
      group.paths.push_back(JsonText(text, path));
      // Each copy ends with its own modification time.
      const std::size_t modified = text.find(R"(,"modified":")", path);
      // The copy's modification time must come before the next copy and before the next group.
      EXPECT_LT(modified, std::min(text.find(R"({"path":)", path), next));
      // The 32 characters are the time's 30, its closing quote and the copy's closing brace.
      EXPECT_TRUE(std::regex_match(text.substr(modified + 13, 32),
                                   std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}Z"\})")));
    }
    groups.insert(group);
  }
  return groups;
}

std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  // Starts with one record holding one empty field, so the first character has a field to go into.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes, a doubled quote stands for one literal quote.
    if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      records.back().back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      records.back().emplace_back();
    } else if (!quoted && c == '\r' && text.compare(i, 2, "\r\n") == 0) {
      records.emplace_back(1);
      ++i;
    } else {
      records.back().back() += c;
    }
  }
  records.pop_back();  // after the last line break
  return records;
}

std::string FromPercent(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // %XX becomes the byte given by the two hex digits, so %25 gives a percent sign.
    out +=
        text[i] != '%' ? text[i] : static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    if (text[i] == '%') i += 2;
  }
  return out;
}

std::set<ReadGroup> ReadCsv(const std::string& text) {
  const auto records = CsvRecords(text);
  // The header row must name all seven columns in this order.
  EXPECT_EQ(records.at(0), (std::vector<std::string>{"group", "name", "size", "path", "created",
                                                     "encoding", "modified"}));
  std::map<std::string, ReadGroup> byNumber;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& row = records[i];
    EXPECT_EQ(row.size(), 7u);
    // Columns 4 and 6 hold the created and modified times, each with nine fraction digits.
    for (const std::size_t time : {4u, 6u}) {
      EXPECT_TRUE(std::regex_match(row[time], std::regex(R"(....-..-..T..:..:..\.[0-9]{9}Z)")))
          << row[time];
    }
    const auto decode = [&](const std::string& field) {
      // The encoding column says how the name and the path are written: percent means %XX escapes,
      // utf-8 means as they are.
      return row[5] == "percent" ? FromPercent(field) : field;
    };
    EXPECT_TRUE(row[5] == "percent" || row[5] == "utf-8") << row[5];
    // Rows are gathered by their group number. The map's order does not matter, because the result
    // is a set.
    ReadGroup& group = byNumber[row[0]];
    group.name = decode(row[1]);
    group.paths.push_back(decode(row[3]));
  }
  std::set<ReadGroup> groups;
  for (const auto& [number, group] : byNumber) groups.insert(group);
  return groups;
}

std::set<ReadGroup> ReadNull(const std::string& text, const std::set<ReadGroup>& names) {
  std::set<ReadGroup> groups;
  ReadGroup group;
  // Each path ends with a NUL, and a group ends with one more NUL, which gives an empty piece
  // between two NULs.
  for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
    if (end > at) {
      group.paths.push_back(text.substr(at, end - at));
      continue;
    }
    // Null output holds no names: take them from the expected group with the same paths.
    for (const ReadGroup& named : names)
      if (named.paths == group.paths) group.name = named.name;
    // The expected name is copied only when the paths match, so a wrong group keeps an empty name
    // and fails the comparison.
    groups.insert(group);
    group = {};
  }
  // Paths left after the last closing NUL would mean an unterminated group.
  EXPECT_TRUE(group.paths.empty());
  return groups;
}

TEST(CorvaneScanFormats, EachFormatGivesBackTheExactNamesAndPaths) {
  TempTree tree;
#ifdef _WIN32  // no control character nor quote in a name; the paths hold backslashes
  const std::string odd = "new, line 100% \xF0\x9F\x98\x80.txt";
  const std::string plain = "say 'hi', 100% \xC3\xA9.txt";
#else
  const std::string odd = "new\nline \xFF 100%.txt";        // not UTF-8, with a newline
  const std::string plain = "say \"hi\",\r\n\t100% \xC3\xA9.txt";  // UTF-8 that needs quoting
#endif
  for (const std::string& name : {odd, plain}) {
    tree.File("a/" + name, name);
    tree.File("b/" + name, name);
  }
  // The lonely file is scanned but forms no group.
  tree.File("a/lonely", "x");
  const std::set<ReadGroup> expected = {
      {odd, {tree.Path("a/" + odd), tree.Path("b/" + odd)}},
      {plain, {tree.Path("a/" + plain), tree.Path("b/" + plain)}}};

  struct Case {
    std::vector<std::string> format;
    std::function<std::set<ReadGroup>(const std::string&)> read;
  };
  // Each case pairs the format option, written as two words or with an equals sign, with the
  // reader that turns its output back into groups.
  const std::vector<Case> cases = {
      {{"--format", "json"}, ReadJson},
      {{"--format=csv"}, ReadCsv},
      {{"--format", "null"}, [&](const std::string& out) { return ReadNull(out, expected); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.back());
    std::vector<std::string> arguments = c.format;
    arguments.push_back(tree.Path("a"));
    arguments.push_back(tree.Path("b"));
    const Outcome outcome = RunScan(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(c.read(outcome.out), expected) << outcome.out;
    // Five files are scanned: two pairs and a/lonely.
    EXPECT_EQ(outcome.err, "Files Scanned: 5\nFiles Found: 2\n");
  }
}

TEST(CorvaneScanFormats, FdupesIsTheDefaultAndAnUnknownFormatIsAUsageError) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  const std::string lines = tree.Path("a/x") + "\n" + tree.Path("b/x") + "\n\n";
  EXPECT_EQ(RunScan({"--format", "fdupes", tree.Path("a"), tree.Path("b")}).out, lines);
  // --format written with an equals sign gives the same lines.
  EXPECT_EQ(RunScan({"--format=fdupes", tree.Path("a"), tree.Path("b")}).out, lines);

  for (const auto& refused : std::vector<std::vector<std::string>>{
           {"--format", "xml", tree.Root()}, {"--format=", tree.Root()}, {"--format"}}) {
    SCOPED_TRACE(::testing::PrintToString(refused));
    const Outcome usage = RunScan(refused);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_THAT(usage.err,
                ::testing::HasSubstr("corvane-scan: --format takes fdupes, json, csv or null"));
  }
  const Outcome help = RunScan({"--help"});
  for (const char* text : {"--format FORMAT", "fdupes (the default)", "json", "csv", "null",
                           "bytes_base64", "base64", "percent", "%XX", "NUL", "in UTC"}) {
    EXPECT_THAT(help.out, ::testing::HasSubstr(text));
  }
}

TEST(CorvaneScanFormats, AnyNameCarriesEachCopysOwnNameAndPath) {
  TempTree tree;
  tree.File("a/report.pdf", "pdf bytes");
  // The same content under another name is grouped only with --any-name.
  tree.File("b/report(2).pdf", "pdf bytes");
  tree.File("b/empty", "");
  tree.File("c/also empty", "");
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b"), tree.Path("c")};
  const auto scan = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), roots.begin(), roots.end());
    return RunScan(arguments);
  };

  EXPECT_EQ(scan({}).out, "");  // by name, nothing
  EXPECT_EQ(scan({"--any-name"}).out,
            tree.Path("a/report.pdf") + "\n" + tree.Path("b/report(2).pdf") + "\n\n");
  // --include-empty adds the pair of empty files as a group of its own, after the named pair.
  const Outcome withEmpty = scan({"--any-name", "--include-empty"});
  EXPECT_EQ(withEmpty.out, tree.Path("a/report.pdf") + "\n" + tree.Path("b/report(2).pdf") +
                               "\n\n" + tree.Path("b/empty") + "\n" + tree.Path("c/also empty") +
                               "\n\n");
  // Four files are scanned, and the empty pair counts as a group only under --include-empty.
  EXPECT_EQ(withEmpty.err, "Files Scanned: 4\nFiles Found: 2\n");

  const auto jsonPath = [&](const std::string& relative) {
    // JSON writes each backslash doubled, so a path holding backslashes is escaped the same way
    // before the comparison.
    return std::regex_replace(tree.Path(relative), std::regex(R"(\\)"), R"(\\)");
  };
  // Each copy's time aside, which the format tests read.
  const std::string json = std::regex_replace(scan({"--any-name", "--format", "json"}).out,
                                              std::regex(R"(,"modified":"[^"]*")"), "");
  // A copy whose name differs from the group's name carries its own name. The first copy's name is
  // the group's name and is not repeated.
  EXPECT_THAT(json, ::testing::HasSubstr(R"("copies":[{"path":")" + jsonPath("a/report.pdf") +
                                         R"("},{"path":")" + jsonPath("b/report(2).pdf") +
                                         R"(","name":"report(2).pdf"}]})"));
  const auto rows = CsvRecords(scan({"--any-name", "--format=csv"}).out);
  // The CSV has a header row and one row per copy.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][1], "report.pdf");
  EXPECT_EQ(rows[2][1], "report(2).pdf");
  EXPECT_EQ(rows[2][3], tree.Path("b/report(2).pdf"));

  // --include-empty without --any-name is a usage error.
  const Outcome usage = RunScan({"--include-empty", tree.Root()});
  EXPECT_EQ(usage.status, 2);
  EXPECT_THAT(usage.err, ::testing::HasSubstr("--include-empty needs --any-name"));
  const Outcome help = RunScan({"--help"});
  EXPECT_THAT(help.out, ::testing::HasSubstr("--any-name"));
  EXPECT_THAT(help.out, ::testing::HasSubstr("--include-empty"));
}

// --folders: the sets of folders in every format, then a clean-up folder by folder that leaves
// what the scan left out, and its folder, where they are.
TEST(CorvaneScanFolders, EachFormatListsTheSetsAndACleanUpLeavesWhatTheScanLeftOut) {
  TempTree tree;
  for (const char* folder : {"a", "b"}) {
    tree.File(std::string(folder) + "/x.jpg", "xx");
    tree.File(std::string(folder) + "/sub/y.jpg", "yyy");
  }
  tree.File("b/.notes", "left out");
  tree.Folder("b/.git/refs/tags");  // as git leaves it, never scanned
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b")};
  const auto scan = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--folders");
    arguments.insert(arguments.end(), roots.begin(), roots.end());
    return RunScan(arguments);
  };

  const Outcome lines = scan({});
  EXPECT_EQ(lines.status, 0);
  // The two roots form one set, since each holds x.jpg and sub/y.jpg with the same contents.
  EXPECT_EQ(lines.out, tree.Path("a") + "\n" + tree.Path("b") + "\n\n");
  // Files Found counts the two groups of files; Folder Sets counts the one pair of folders.
  EXPECT_EQ(lines.err, "Files Scanned: 4\nFiles Found: 2\nFolder Sets: 1\n");
  EXPECT_EQ(scan({"--format", "null"}).out,
            tree.Path("a") + std::string(1, '\0') + tree.Path("b") + std::string(2, '\0'));
  const auto jsonPath = [&](const std::string& relative) {
    return std::regex_replace(tree.Path(relative), std::regex(R"(\\)"), R"(\\)");
  };
  // bytes 5 is x.jpg's 2 bytes plus y.jpg's 3 bytes for each folder, and only b holds something
  // left out.
  EXPECT_EQ(
      std::regex_replace(scan({"--format=json"}).out, std::regex(R"(,"modified":"[^"]*")"), ""),
      R"({"sets":[)"
      "\n"
      R"({"files":2,"bytes":5,"sameNames":true,"folders":[{"path":")" +
          jsonPath("a") + R"(","files":2,"bytes":5,"holdsLeftOut":false},{"path":")" +
          jsonPath("b") +
          R"(","files":2,"bytes":5,"holdsLeftOut":true}]})"
          "\n]}\n");
  const auto rows = CsvRecords(scan({"--format", "csv"}).out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(rows[0], ::testing::ElementsAre("set", "path", "files", "bytes", "modified",
                                              "same_names", "holds_left_out", "encoding"));
  // rows[2] is b's row: its .notes file was left out, so holds_left_out is true.
  EXPECT_THAT(rows[2], ::testing::ElementsAre("1", tree.Path("b"), "2", "5", ::testing::_, "true",
                                              "true", "utf-8"));

  const Outcome cleaned = scan({"--keep", "first", "--delete", "--yes"});
  EXPECT_EQ(cleaned.status, 1);  // b stays
  // Deleting two copies frees 2 + 3 = 5 bytes. b stays, because it still holds .notes and .git,
  // while the emptied b/sub is removed.
  EXPECT_THAT(cleaned.err, ::testing::EndsWith("Copies Done: 2\nCopies Failed: 0\n"
                                               "Changed Since Scan: 0\nBytes Freed: 5 bytes\n"
                                               "corvane-scan: " +
                                               tree.Path("b") +
                                               ": stays, as it still holds files\n"
                                               "Folders Removed: 1\nFolders Left: 1\n"));
  // What the scan left out is never touched.
  EXPECT_TRUE(Exists(tree.Path("b/.notes")));
  EXPECT_TRUE(Exists(tree.Path("b/.git/refs/tags")));
  EXPECT_FALSE(Exists(tree.Path("b/x.jpg")));
  EXPECT_FALSE(Exists(tree.Path("b/sub")));
  EXPECT_TRUE(Exists(tree.Path("a/sub/y.jpg")));
  EXPECT_THAT(RunScan({"--help"}).out, ::testing::HasSubstr("--folders"));
}

#ifndef _WIN32  // chdir
// Folders named relative to the working folder, as "g/Y" or "Y", are removed once emptied.
TEST(CorvaneScanFolders, EmptiedFoldersOfRelativeRootsAreRemoved) {
  for (const std::vector<std::string>& roots :
       {std::vector<std::string>{"g"}, std::vector<std::string>{"X", "Y"}}) {
    SCOPED_TRACE(roots.front());
    TempTree tree;
    for (const char* folder : {"g/X", "g/Y"}) {
      tree.File(std::string(folder) + "/f", "ff");
      tree.File(std::string(folder) + "/sub/h", "hhh");
    }
    std::vector<std::string> arguments = {"--folders", "--keep", "first", "--delete", "--yes"};
    arguments.insert(arguments.end(), roots.begin(), roots.end());
    // The single root g is given from the tree's root, and the pair X and Y from within g, so
    // every root is a relative name.
    ASSERT_EQ(::chdir(tree.Path(roots.size() == 1 ? "" : "g").c_str()), 0);

    const Outcome outcome = RunScan(arguments);
    // The working folder is set back before any check, so the remaining tests do not run inside
    // this tree.
    ASSERT_EQ(::chdir("/"), 0);

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The deleted folder and its emptied sub folder are both removed, and nothing is left.
    EXPECT_THAT(outcome.err, ::testing::EndsWith("Folders Removed: 2\nFolders Left: 0\n"));
    // The first found stays, which within g is the system's listing order.
    EXPECT_NE(Exists(tree.Path("g/X")), Exists(tree.Path("g/Y")));
    // One copy of the sub folder's file stays, in whichever folder was found first.
    EXPECT_TRUE(Exists(tree.Path("g/X/sub/h")) || Exists(tree.Path("g/Y/sub/h")));
  }
}
#endif

// The clean-up after the scan; each run's home trash lies in its own tree.
class CorvaneScanCleanup : public ::testing::Test {
 protected:
  const ScopedEnvironment dataHome_{"XDG_DATA_HOME"};
};

#ifndef _WIN32  // the freedesktop.org trash
TEST_F(CorvaneScanCleanup, ActsOnEveryGroupAndSumsUp) {
  struct Case {
    std::vector<std::string> options;
    const char* kept;  // the folder whose copy stays
    bool trashed;      // whether the home trash holds the copies afterwards
  };
  // shortest keeps a, the shortest path; under:b/ keeps b's copy, because the trailing slash keeps
  // bb from matching.
  const std::vector<Case> cases = {
      {{"--keep", "first", "--trash"}, "ccc", true},
      {{"--keep=shortest", "--delete"}, "a", false},
      {{"--keep", "under:b/", "--link"}, "b", false},  // not bb
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TempTree tree;
    ::setenv("XDG_DATA_HOME", tree.Path("data").c_str(), 1);
    for (const char* folder : {"a", "b", "bb", "ccc"})
      tree.File(std::string(folder) + "/x", "1234");
    std::vector<std::string> arguments = c.options;
    // --yes skips the question, which standard input from the null device could not answer.
    arguments.emplace_back("--yes");
    // Relative roots, so that under:b/ matches the paths as printed.
    ASSERT_EQ(::chdir(tree.Root().c_str()), 0);
    // The roots in this order make ccc's copy the first found, so --keep first keeps it.
    for (const char* root : {"ccc", "bb", "a", "b"}) arguments.emplace_back(root);

    const Outcome outcome = RunScan(arguments);
    ASSERT_EQ(::chdir("/"), 0);

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The copies print in root order with the relative names as given.
    EXPECT_EQ(outcome.out, "ccc/x\nbb/x\na/x\nb/x\n\n");
    // Nothing is freed until the trash is emptied.
    EXPECT_THAT(outcome.err,
                ::testing::EndsWith(std::string("Files Found: 1\nCopies Done: 3\nCopies Failed: 0\n"
                                                "Changed Since Scan: 0\n") +
                                    (c.trashed ? "Bytes Moved to the Trash: 12 bytes\n"
                                               : "Bytes Freed: 12 bytes\n")));
    // The checks below compare every other copy with the kept one.
    const std::string kept = tree.Path(std::string(c.kept) + "/x");
    for (const char* folder : {"a", "b", "bb", "ccc"}) {
      const std::string path = tree.Path(std::string(folder) + "/x");
      if (path == kept) continue;
      // Only --link leaves the other paths in place, as hard links to the kept copy.
      EXPECT_EQ(Exists(path), c.options.back() == "--link") << folder;
      if (Exists(path)) {
        // A remaining path must now share the kept copy's inode.
        EXPECT_EQ(Inode(path), Inode(kept)) << folder;
      }
    }
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(Exists(tree.Path("data/Trash/files/x")), c.trashed);
    // The trash note records the path of the trashed copy, from the tree's root down.
    if (c.trashed) {
      // The desktop restores by the note alone: its path names the copy from the top.
      EXPECT_THAT(ReadWhole(tree.Path("data/Trash/info/x.trashinfo")),
                  ::testing::HasSubstr("\nPath=" + tree.Path("b/x") + "\n"));
    }
  }
}
#endif

#ifndef _WIN32  // POSIX regular expressions
// Sizes are read by people in decimal units with the exact count beside them; --bytes gives
// scripts the plain counts.
TEST_F(CorvaneScanCleanup, SizesAreReadableUnlessBytesAreAskedFor) {
  TempTree tree;
  // Copies of 1500 bytes, large enough to be shown in kB.
  const std::string content(1500, 'x');
  for (const char* folder : {"a", "b"}) tree.File(std::string(folder) + "/x", content);
  const Outcome readable = RunScan(
      {"--no-store", "--keep", "first", "--delete", "--yes", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(readable.status, 0) << readable.err;
  // "Bytes Read: 3.0 kB (3,000 bytes)", read back as bytes: both copies were read whole.
  EXPECT_GE(readable.bytesRead, 3000);
  // Three copies of four bytes would give 12; here one copy of 1500 bytes is freed, shown as 1.5
  // kB in decimal units with the exact count after it.
  EXPECT_THAT(readable.err, ::testing::EndsWith("\nBytes Freed: 1.5 kB (1,500 bytes)\n"));

  // The copy that the first run deleted is written again for the second run.
  for (const char* folder : {"a", "b"}) tree.File(std::string(folder) + "/x", content);
  const Outcome plain = RunScan({"--no-store", "--bytes", "--keep", "first", "--delete", "--yes",
                                 tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.err, ::testing::ContainsRegex("\nBytes Read: [0-9]+\n"));
  // With --bytes each size is a plain number without units or separators.
  EXPECT_THAT(plain.err, ::testing::EndsWith("\nBytes Freed: 1500\n"));
}
#endif

// --protect: copies in the folder, named as written or by a link to it, are never acted on.
#ifndef _WIN32  // a symbolic link
TEST_F(CorvaneScanCleanup, ProtectedFoldersAreNeverActedOn) {
  TempTree tree;
  // a, p and c each hold x. a/x is kept as the first found and p/x is protected, so only c/x may
  // go.
  for (const char* folder : {"a", "p", "c"}) tree.File(std::string(folder) + "/x", "1234");
  tree.File("p/y", "22");
  tree.File("p/inner/y", "22");  // every copy protected
  tree.File("q/z", "33");        // the protected copy found first stays
  tree.File("c/z", "33");
  // The link lets q be protected by a name other than its own.
  tree.Symlink(tree.Path("q"), "link-to-q");

  const Outcome outcome = RunScan({"--keep", "first", "--delete", "--yes", "--protect",
                                   tree.Path("p"), "--protect=" + tree.Path("link-to-q"),
                                   tree.Path("a"), tree.Path("p"), tree.Path("q"), tree.Path("c")});

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Two copies are acted on: c/x and c/z.
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("Copies Done: 2\n"));
  for (const char* stays : {"a/x", "p/x", "p/y", "p/inner/y", "q/z"}) {
    EXPECT_TRUE(Exists(tree.Path(stays))) << stays;
  }
  EXPECT_FALSE(Exists(tree.Path("c/x")));
  EXPECT_FALSE(Exists(tree.Path("c/z")));

  // A protected folder that does not exist, --protect without a clean-up, and --protect with no
  // folder are each refused.
  for (const auto& refused : std::vector<std::vector<std::string>>{
           {"--keep", "first", "--delete", "--protect", tree.Path("missing"), tree.Root()},
           {"--protect", tree.Path("p"), tree.Root()},
           {"--keep", "first", "--delete", "--protect"}}) {
    SCOPED_TRACE(::testing::PrintToString(refused));
    const Outcome usage = RunScan(refused);
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.err, ::testing::HasSubstr("--protect"));
  }
  // None of the refused runs changed anything.
  EXPECT_TRUE(Exists(tree.Path("a/x")));
}
#endif

#ifndef _WIN32  // a symbolic link
// A folder protected through a link holds its copies whichever way the root is written.
TEST_F(CorvaneScanCleanup, ProtectedThroughALinkWhileTheRootIsRelative) {
  TempTree tree;
  tree.File("pr/keep/x.txt", "same");
  tree.File("pr/prot/x.txt", "same");
  tree.Symlink(tree.Path("pr/prot"), "to-prot");
  ASSERT_EQ(::chdir(tree.Root().c_str()), 0);

  // Only pr is scanned, and the link to-prot lies outside it, yet pr/prot/x.txt is still treated
  // as protected.
  const Outcome outcome =
      RunScan({"--keep", "under:pr/keep", "--delete", "--yes", "--protect", "to-prot", "pr"});
  ASSERT_EQ(::chdir("/"), 0);

  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("Copies Done: 0\n"));
  EXPECT_TRUE(Exists(tree.Path("pr/prot/x.txt")));
  EXPECT_TRUE(Exists(tree.Path("pr/keep/x.txt")));
}
#endif

// A root given through a symbolic link: its copies are found by their real path and acted on,
// and a folder for the kept copy written through the link still matches.
#ifndef _WIN32  // a symbolic link
TEST_F(CorvaneScanCleanup, CopiesUnderARootGivenThroughALinkAreActedOn) {
  for (const char* action : {"--delete", "--trash", "--link"}) {
    SCOPED_TRACE(action);
    TempTree tree;
    ::setenv("XDG_DATA_HOME", tree.Path("data").c_str(), 1);
    tree.File("real/a/x", "1234");
    tree.File("real/b/x", "1234");
    tree.Symlink(tree.Path("real"), "link");

    // The kept folder and both roots are written through the link, with b given first.
    const Outcome outcome = RunScan({"--keep", "under:" + tree.Path("link/a"), action, "--yes",
                                     tree.Path("link/b"), tree.Path("link/a")});

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The paths are printed at their real location, not through the link.
    EXPECT_EQ(outcome.out, tree.Path("real/b/x") + "\n" + tree.Path("real/a/x") + "\n\n");
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("Copies Done: 1\nCopies Failed: 0\n"));
    EXPECT_TRUE(Exists(tree.Path("real/a/x")));
    // Only --link leaves a file at b, as a link to the kept copy.
    EXPECT_EQ(Exists(tree.Path("real/b/x")), std::string(action) == "--link");
  }
}
#endif

#ifndef _WIN32  // inode numbers
// Copies under other names made hard links of one file are no longer copies of each other.
TEST_F(CorvaneScanCleanup, AnyNameTreeLinkedTogetherScansToNoGroup) {
  TempTree tree;
  tree.File("a/photo.jpg", "picture");
  tree.File("b/photo (1).jpg", "picture");
  tree.File("b/photo copy.jpg", "picture");
  // Three copies under other names are linked to a/photo.jpg.
  const Outcome linked =
      RunScan({"--any-name", "--keep", "first", "--link", "--yes", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_THAT(linked.err, ::testing::HasSubstr("Copies Done: 2\n"));
  // After linking, the copies share one inode.
  EXPECT_EQ(Inode(tree.Path("b/photo (1).jpg")), Inode(tree.Path("a/photo.jpg")));

  const Outcome again = RunScan({"--any-name", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(again.status, 0);
  // Hard links of one file are not copies of each other, so the rescan groups nothing.
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "Files Scanned: 3\nFiles Found: 0\n");
}
#endif

TEST_F(CorvaneScanCleanup, AsksFirstAndRefusesWithoutATerminal) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  // Without --yes and without a terminal on standard input, the question cannot be asked, so the
  // run is refused and nothing is deleted.
  const Outcome outcome = RunScan({"--keep", "first", "--delete", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("standard input is not a terminal"));
  EXPECT_TRUE(Exists(tree.Path("b/x")));

  // An action without --keep, --keep without an action, a keep rule that is refused, an empty
  // under:, two actions together, --dedupe alone, --yes alone and --keep with no value are all
  // usage errors.
  for (const auto& refused : std::vector<std::vector<std::string>>{
           {"--trash", tree.Root()},
           {"--keep", "first", tree.Root()},
           {"--keep", "largest", "--trash", tree.Root()},
           {"--keep", "under:", "--trash", tree.Root()},
           {"--keep", "first", "--trash", "--delete", tree.Root()},
           {"--keep", "first", "--link", "--dedupe", tree.Root()},
           {"--dedupe", tree.Root()},
           {"--yes", tree.Root()},
           {"--keep"}}) {
    SCOPED_TRACE(::testing::PrintToString(refused));
    const Outcome usage = RunScan(refused);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_THAT(usage.err, ::testing::HasSubstr("corvane-scan: "));
  }
  const Outcome help = RunScan({"--help"});
  for (const char* option : {"--keep", "under:FOLDER", "--trash", "--delete", "--link", "--dedupe",
                             "--yes", "--protect FOLDER", "the one with the shortest path"}) {
    EXPECT_THAT(help.out, ::testing::HasSubstr(option));
  }
}

// A list that did not reach standard output fails the run, and nothing is acted on.
#ifndef _WIN32  // /dev/full
TEST_F(CorvaneScanCleanup, AnOutputThatCannotBeWrittenFailsTheRunAndStopsTheCleanup) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--format", "json", tree.Path("a"), tree.Path("b")},
           {"--keep", "first", "--delete", "--yes", tree.Path("a"), tree.Path("b")},
           {"--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    // Standard output goes to /dev/full, where every write fails with ENOSPC.
    const Outcome outcome = RunScan(arguments, {}, kNoInput, "/dev/full");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(
        outcome.err,
        ::testing::HasSubstr("corvane-scan: standard output: " +
                             std::error_code(ENOSPC, std::generic_category()).message() + "\n"));
    // Nothing is acted on, even though --yes was given.
    EXPECT_TRUE(Exists(tree.Path("b/x")));
  }
}

TEST_F(CorvaneScanCleanup, AFolderForTheKeptCopyThatMatchesNoGroupIsSaid) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  const Outcome outcome = RunScan(
      {"--keep", "under:" + tree.Path("c"), "--delete", "--yes", tree.Path("a"), tree.Path("b")});
  // A keep folder that matches no group is only mentioned and does not fail the run, and no copy
  // is deleted.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("no group has a copy in " + tree.Path("c")));
  EXPECT_TRUE(Exists(tree.Path("b/x")));
}
#endif

// On a terminal the question is asked once, and only a yes acts.
#ifndef _WIN32  // a pseudo-terminal
TEST_F(CorvaneScanCleanup, ActsOnlyWhenTheTerminalAnswersYes) {
  struct Case {
    const char* answer;
    int status;
    bool deleted;
  };
  // An answer of y acts and exits 0; n or an empty answer exits 1 and says that nothing was done.
  for (const Case& c : {Case{"y\n", 0, true}, Case{"n\n", 1, false}, Case{"\n", 1, false}}) {
    SCOPED_TRACE(c.answer);
    TempTree tree;
    tree.File("a/x", "1");
    tree.File("b/x", "1");
    // A pseudo-terminal is opened, and its other end, named by ptsname, becomes the child's
    // standard input, so the child sees a terminal and asks.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string other = ::ptsname(terminal);

    // The answer is written as soon as the child starts, and the terminal holds it until the child
    // reads.
    const Outcome outcome = RunScan(
        {"--keep", "first", "--delete", tree.Path("a"), tree.Path("b")},
        [&](pid_t) { EXPECT_GT(::write(terminal, c.answer, std::strlen(c.answer)), 0); }, other);
    ::close(terminal);

    EXPECT_EQ(outcome.status, c.status);
    EXPECT_THAT(outcome.err,
                ::testing::HasSubstr("Delete 1 copy in 1 group (1 byte) for good? [y/N] "));
    EXPECT_EQ(Exists(tree.Path("b/x")), !c.deleted);
    EXPECT_TRUE(Exists(tree.Path("a/x")));
    // "Nothing was done." appears exactly when nothing was deleted.
    EXPECT_EQ(outcome.err.find("Nothing was done.") == std::string::npos, c.deleted);
  }
}
#endif

// A copy that cannot be acted on is named with its reason and the exit status says so.
#ifndef _WIN32  // a second file system at /dev/shm
TEST_F(CorvaneScanCleanup, ACopyNotActedOnIsNamedAndFailsTheRun) {
  TempTree here;
  // /dev/shm is a different file system from the temporary tree's, so the copy there cannot be
  // linked to the kept copy.
  TempTree there("/dev/shm");
  here.File("a/x", "1");
  there.File("b/x", "1");
  const Outcome outcome =
      RunScan({"--keep", "first", "--link", "--yes", here.Path("a"), there.Path("b")});
  // The failed copy makes the run end with status 1, and the copy stays.
  EXPECT_EQ(outcome.status, 1);
  EXPECT_THAT(outcome.err,
              ::testing::HasSubstr("corvane-scan: " + there.Path("b/x") +
                                   ": not on the file system of the copy that stays\n"));
  EXPECT_THAT(outcome.err, ::testing::HasSubstr("Copies Done: 0\nCopies Failed: 1\n"));
  EXPECT_TRUE(Exists(there.Path("b/x")));
}
#endif

// --dedupe: the copies share the kept copy's blocks where the file system can (here XFS, made by
// the test; needs root), and a file system that cannot (tmpfs at /dev/shm) is named once.
#ifndef _WIN32  // a second file system at /dev/shm
TEST_F(CorvaneScanCleanup, DedupeSharesBlocksOrSaysOnceThatTheFileSystemCannot) {
  TempTree tmpfs("/dev/shm");
  for (const char* folder : {"a", "b", "c"}) tmpfs.File(std::string(folder) + "/x", "same");
  // On tmpfs the three copies cannot share blocks.
  const Outcome refused = RunScan(
      {"--keep", "first", "--dedupe", "--yes", tmpfs.Path("a"), tmpfs.Path("b"), tmpfs.Path("c")});
  EXPECT_EQ(refused.status, 1);
  // The refusal is said once for the group, naming the kept copy's folder, and both untouched
  // copies count as failed.
  const std::string told =
      "corvane-scan: This file system cannot share blocks between files: " + tmpfs.Path("a") +
      " (2 copies not touched)\n";
  EXPECT_THAT(refused.err,
              ::testing::EndsWith("Files Found: 1\n" + told +
                                  "Copies Done: 0\nCopies Failed: 2\nChanged Since Scan: 0\n"
                                  "Already Shared: 0\nBytes Shared: 0 bytes\n"));

  // A status of kCannotMount means the file system could not be made, and the test is then
  // skipped.
  const int status = OnNewFileSystem(FileSystemKind::Xfs, [](const std::string& root) {
    const std::string bytes(5000, 'x');
    for (const char* folder : {"a", "b"}) {
      std::filesystem::create_directory(root + "/" + folder);
      std::ofstream(root + "/" + folder + "/x", std::ios::binary) << bytes;
    }
    // Two 5000-byte copies, shared with the first one.
    const std::vector<std::string> arguments = {"--keep", "first",     "--dedupe",
                                                "--yes",  root + "/a", root + "/b"};
    const Outcome shared = RunScan(arguments);
    EXPECT_EQ(shared.status, 0) << shared.err;
    EXPECT_THAT(shared.err, ::testing::EndsWith("Copies Done: 1\nCopies Failed: 0\n"
                                                "Changed Since Scan: 0\nAlready Shared: 0\n"
                                                "Bytes Shared: 5.0 kB (5,000 bytes)\n"));
    // A second run finds the blocks already shared: it counts the copy as done and shares no more
    // bytes.
    const Outcome again = RunScan(arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_THAT(again.err, ::testing::EndsWith("Copies Done: 1\nCopies Failed: 0\n"
                                               "Changed Since Scan: 0\nAlready Shared: 1\n"
                                               "Bytes Shared: 0 bytes\n"));
    // Sharing blocks leaves the second copy's content unchanged.
    EXPECT_EQ(ReadWhole(root + "/b/x"), bytes);
  });
  if (status == kCannotMount) GTEST_SKIP() << CannotMountReason(FileSystemKind::Xfs);
  EXPECT_EQ(status, 0) << "the child with the file system failed: see above";
}
#endif

// On a Btrfs that stores files compressed the summary says that the space freed is smaller
// than the bytes shared.
#ifndef _WIN32
TEST_F(CorvaneScanCleanup, DedupeOfCompressedCopiesSaysLessIsFreed) {
  const int status = OnNewFileSystem(FileSystemKind::BtrfsCompressed, [](const std::string& root) {
    std::string text;
    // About 300,000 bytes of repetitive lines, which compress well; each line carries a count, so
    // no two lines are the same.
    while (text.size() < 300000) {
      text += "a line of a log that packs well " + std::to_string(text.size()) + "\n";
    }
    for (const char* folder : {"a", "b"}) {
      std::filesystem::create_directory(root + "/" + folder);
      std::ofstream(root + "/" + folder + "/log", std::ios::binary) << text;
    }
    const Outcome shared =
        RunScan({"--keep", "first", "--dedupe", "--yes", root + "/a", root + "/b"});
    EXPECT_EQ(shared.status, 0) << shared.err;
    // The compression notice follows the bytes shared, with the size written as the program writes
    // it.
    EXPECT_THAT(shared.err,
                ::testing::EndsWith("Already Shared: 0\nBytes Shared: " +
                                    ReadableSizeWithBytes(static_cast<std::int64_t>(text.size())) +
                                    "\nSome of these copies are stored compressed: the space "
                                    "freed is smaller than the bytes shared.\n"));
  });
  if (status == kCannotMount) GTEST_SKIP() << CannotMountReason(FileSystemKind::BtrfsCompressed);
  EXPECT_EQ(status, 0) << "the child with the file system failed: see above";
}
#endif

#ifdef _WIN32
// Arguments come in through the wide command line and paths go out as UTF-8, whatever the
// console's code page; the separators are backslashes and no \\?\\ shows.
TEST(CorvaneScanWindows, ReadsAndWritesNamesOutsideTheCodePageAsUtf8) {
  TempTree tree;
  const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xBC.txt";  // 日本 ü.txt
  tree.File("\xC3\xA4/one/" + name, "same");
  tree.File("\xC3\xA4/two/" + name, "same");
  // The second root ends in a backslash, and the format option comes after the roots.
  const Outcome outcome =
      RunScan({tree.Path("\xC3\xA4/one"), tree.Path("\xC3\xA4/two") + "\\", "--format=fdupes"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            tree.Path("\xC3\xA4/one/" + name) + "\n" + tree.Path("\xC3\xA4/two/" + name) + "\n\n");
  EXPECT_EQ(outcome.err, "Files Scanned: 2\nFiles Found: 1\n");
  // Paths keep the drive's colon and backslash.
  EXPECT_THAT(outcome.out, ::testing::HasSubstr(":\\"));
  // The long-path prefix never shows in the output.
  EXPECT_THAT(outcome.out, ::testing::Not(::testing::HasSubstr("\\\\?\\")));
}

// The strings the window reads from its own version information, and the manifest.
TEST(CorvaneScanWindows, CarriesItsVersionResourceAndManifest) {
  const std::wstring program = platform::FromWtf8(CORVANE_SCAN_BINARY);
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<std::byte> information(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, information.data()));
  const auto value = [&](const wchar_t* key) {
    void* text = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!::VerQueryValueW(information.data(), path.c_str(), &text, &length) || length == 0) {
      return std::string();
    }
    return platform::ToWtf8(static_cast<const wchar_t*>(text));
  };
  EXPECT_EQ(value(L"FileVersion"), "1.0.0.1");
  EXPECT_EQ(value(L"ProductName"), "Corvane");
  EXPECT_THAT(value(L"LegalCopyright"), ::testing::StartsWith("Copyright"));
  EXPECT_THAT(value(L"Website"), ::testing::StartsWith("https://"));

  const HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  // Resource type 24 is the manifest type, and id 1 is the program's manifest.
  const HRSRC manifest = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  const auto* text = static_cast<const char*>(::LockResource(::LoadResource(image, manifest)));
  const std::string xml(text, ::SizeofResource(image, manifest));
  // The manifest declares long paths and UTF-8 as the active code page.
  EXPECT_THAT(xml, ::testing::HasSubstr("<longPathAware"));
  EXPECT_THAT(xml, ::testing::HasSubstr(">UTF-8</activeCodePage>"));
  ::FreeLibrary(image);
}
#endif

#ifndef _WIN32  // the set-aside journal is Linux's
TEST(CorvaneScan, PutsBackWhatAStoppedCleanUpLeftAsideAndNamesAJournalOthersMayWrite) {
  TempTree tree;
  TempTree state;
  const ScopedEnvironment stateHome("XDG_STATE_HOME", state.Root());
  tree.File("elsewhere/.corvane-0123456789abcdef", "a copy set aside");
  tree.File("scanned/x", "1");
  struct stat facts {};
  ::lstat(tree.Path("elsewhere/.corvane-0123456789abcdef").c_str(), &facts);
  // The record names the set-aside file and the name x.txt it is to be put back as, which the test
  // reads afterwards.
  platform::AsideRecord left{platform::AsideKind::Copy,
                             tree.Path("elsewhere"),
                             ".corvane-0123456789abcdef",
                             "x.txt",
                             {facts.st_dev, facts.st_ino, facts.st_size, {}, {}},
                             0,
                             0,
                             {}};
  ::stat(tree.Path("elsewhere").c_str(), &facts);
  // The record also carries the folder's own device and inode, read from the folder itself.
  left.folderDevice = facts.st_dev;
  left.folderInode = facts.st_ino;
  std::filesystem::create_directories(state.Path("Corvane"));
  std::ofstream(state.Path("Corvane/1-ended.journal")) << platform::RecordLine(1, left);
  // The same record goes into a second journal, which will be made writable by others.
  std::ofstream(state.Path("Corvane/2-shared.journal")) << platform::RecordLine(1, left);
  // Mode 0666 lets any user write the second journal, so the program leaves it alone.
  std::filesystem::permissions(state.Path("Corvane/2-shared.journal"),
                               std::filesystem::perms(0666));

  const Outcome first = RunScan({tree.Path("scanned")});
  // The shared journal is removed before the second scan, which then has nothing to put back or to
  // name.
  std::filesystem::remove(state.Path("Corvane/2-shared.journal"));
  const Outcome second = RunScan({tree.Path("scanned")});

  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err,
            "corvane-scan: Put back 1 file left aside by a clean-up that stopped.\n"
            "corvane-scan: Left alone \"" +
                state.Path("Corvane/2-shared.journal") +
                "\": the journals of a clean-up are obeyed only when they are yours alone.\n"
                "Files Scanned: 1\nFiles Found: 0\n");
  // The set-aside copy is back under its old name with its content.
  EXPECT_EQ(ReadWhole(tree.Path("elsewhere/x.txt")), "a copy set aside");
  EXPECT_EQ(second.err, "Files Scanned: 1\nFiles Found: 0\n");
}
#endif

#ifndef _WIN32  // the Windows build keeps no print store
// Two scans at once share the print store: one may wait for the other's write, neither fails,
// and what both read is kept.
TEST(CorvaneScanPrintStore, TwoScansAtOnceBothFinishAndARescanOfBothReadsNothing) {
  if (!PrintStore::Available()) GTEST_SKIP() << "this build keeps no print store";
  TempTree first;
  TempTree second;
  // 400 names in each of a and b of each tree. Each content is 20,000 bytes plus the tree's root
  // and the name, so every pair differs from all the others, across both trees too.
  for (int i = 0; i < 400; ++i) {
    const std::string name = "f" + std::to_string(i);
    for (const TempTree* tree : {&first, &second}) {
      const std::string content = std::string(20'000, 'x') + tree->Root() + name;
      tree->File("a/" + name, content);
      tree->File("b/" + name, content);
    }
  }
  // The store keeps no print of a file changed a moment before it was read.
  const std::time_t written = std::time(nullptr);
  // Waits until the clock is more than kSettledSeconds past the writing, so the files count as
  // settled when both scans start.
  while (std::time(nullptr) <= written + RememberedPrints::kSettledSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Outcome during;
  // The second scan runs while the first is still running.
  const Outcome outcome = RunScan({"--format", "null", first.Root()}, [&](auto) {
    during = RunScan({"--format", "null", second.Root()});
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(during.status, 0);
  // Each tree has 800 files in 400 pairs.
  EXPECT_EQ(outcome.err, "Files Scanned: 800\nFiles Found: 400\n");
  EXPECT_EQ(during.err, "Files Scanned: 800\nFiles Found: 400\n");

  const Outcome both = RunScan({"--format", "null", first.Root(), second.Root()});
  EXPECT_EQ(both.out, outcome.out + during.out);
  // All 1,600 files are recalled from the store, so the rescan reads no byte.
  EXPECT_EQ(both.bytesRead, 0);
  EXPECT_EQ(both.printsReused, 1600);
  // Without the store, or with it emptied, everything is read again.
  const Outcome without = RunScan({"--no-store", "--format", "null", first.Root()});
  // With --no-store nothing is recalled.
  EXPECT_EQ(without.printsReused, 0);
  // More than 400 pairs of 20,000 bytes are read again.
  EXPECT_GT(without.bytesRead, 400 * 2 * 20'000);
  const Outcome forgotten = RunScan({"--forget-store", "--format", "null", first.Root()});
  EXPECT_EQ(forgotten.printsReused, 0);
  // --forget-store empties the store first, so the run reads exactly as much as one without the
  // store.
  EXPECT_EQ(forgotten.bytesRead, without.bytesRead);
}
#endif

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// A look-alike is not a copy: what would change a picture's content is refused before any scan.
TEST(CorvaneScanPictures, OptionsThatCannotActOnLookAlikesAreUsageErrors) {
  TempTree tree;
  tree.File("a/photo.jpg", "p");
  tree.File("b/photo.jpg", "p");
  const std::string root = tree.Root();
  const std::string changesContent = "a link or shared blocks would change a picture's content";
  // Each refused line comes with a piece of the message it must give.
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } refused[] = {
      {{"--similar-pictures", "--keep", "largest-picture", "--link", "--yes", root},
       changesContent},
      {{"--similar-pictures", "--dedupe", "--yes", root}, changesContent},
      {{"--keep", "largest-picture", "--trash", "--yes", root},
       "--keep largest-picture goes with --similar-pictures"},
      {{"--similar-pictures", "--likeness", "low", root}, "--likeness takes exact, high or medium"},
      {{"--similar-pictures", "--folders", root}, "cannot be combined with --folders"},
  };
  for (const auto& each : refused) {
    const Outcome outcome = RunScan(each.arguments);
    EXPECT_EQ(outcome.status, 2) << each.said;
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, ::testing::HasSubstr(each.said));
  }
  // The refused --link run made no hard link: b/photo.jpg still has a single name.
  EXPECT_EQ(std::filesystem::hard_link_count(NativePath(tree.Path("b/photo.jpg"))), 1u);
}

#ifndef _WIN32  // the Windows build reads no pictures
// Draws a picture with ImageMagick; false when it is not at hand.
bool Draw(const std::vector<std::string>& arguments) {
  std::string command = "convert";
  // Each argument is wrapped in single quotes for the shell.
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  // Errors are discarded, and any non-zero exit counts as the drawing failing.
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until files written now are older than the print store's time step, so that what a
// scan decodes is kept.
void WaitUntilSettled() {
  // kSettledSeconds plus one second, in milliseconds, so files written just before are settled
  // when the scan starts.
  std::this_thread::sleep_for(
      std::chrono::milliseconds(1000 * (RememberedPrints::kSettledSeconds + 1)));
}

TEST(CorvaneScanPictures, GroupsTurnedAndResizedCopiesDecodesOnceAndKeepsTheReference) {
  TempTree tree;
  const std::string photo = tree.Path("a/photo.jpg");
  tree.Folder("a");
  tree.Folder("b");
  if (!Draw({"-size", "320x240", "xc:white", "-fill", "black", "-draw", "circle 90,120 90,60",
             "-fill", "gray40", "-draw", "rectangle 190,30 300,210", "-fill", "gray75", "-draw",
             "polygon 20,230 150,200 60,160", photo})) {
    GTEST_SKIP() << "ImageMagick's convert is not at hand";
  }
  // A half-size copy of the photo, to be grouped with it.
  ASSERT_TRUE(Draw({photo, "-resize", "50%", tree.Path("b/photo-half.jpg")}));
  // A half-size copy turned 90 degrees and saved as PNG, also to be grouped with the photo.
  ASSERT_TRUE(Draw({photo, "-resize", "50%", "-rotate", "90", tree.Path("b/photo-turned.png")}));
  // A different drawing of the same size, which belongs to no group.
  ASSERT_TRUE(Draw({"-size", "320x240", "xc:black", "-fill", "white", "-draw",
                    "polygon 10,230 160,10 310,230", "-fill", "gray50", "-draw",
                    "rectangle 20,20 80,200", tree.Path("b/other.jpg")}));
  // A text file under a picture's name, which cannot be decoded.
  tree.File("b/notes.jpg", "a text file under a picture's name");
  WaitUntilSettled();

  const Outcome first = RunScan({"--similar-pictures", tree.Root()});
  EXPECT_EQ(first.status, 3) << first.err;  // the text file could not be read as a picture
  const std::vector<std::string> lines = LinesOf(first.out);
  // Three paths and the empty line that ends the group.
  ASSERT_EQ(lines.size(), 4u) << first.out;
  EXPECT_EQ(lines[0], photo);  // the reference: the most pixels
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.begin() + 3),
              ::testing::UnorderedElementsAre(tree.Path("b/photo-half.jpg"),
                                              tree.Path("b/photo-turned.png")));
  EXPECT_EQ(lines[3], "");
  // Five picture files: four decode, and the text file does not.
  for (const char* said : {"Picture Groups: 1\n", "Pictures: 5\n", "Pictures Decoded: 4\n",
                           "Pictures From Store: 0\n", "Pictures Not Read: 1\n"}) {
    EXPECT_THAT(first.err, ::testing::HasSubstr(said));
  }
  EXPECT_THAT(first.err, ::testing::HasSubstr(tree.Path("b/notes.jpg") + ": "));

  const Outcome csv = RunScan({"--similar-pictures", "--format", "csv", tree.Root()});
  // The CSV header is followed by the reference row of group 1.
  EXPECT_THAT(csv.out, ::testing::StartsWith(
                           "group,path,size,width,height,format,likeness,modified,encoding\r\n1," +
                           photo + ","));
  // The reference row: 320 by 240, JPEG, likeness 100.
  EXPECT_THAT(csv.out, ::testing::HasSubstr(",320,240,jpeg,100,"));
  // The turned half copy is 120 by 160, the half size with width and height swapped.
  EXPECT_THAT(csv.out, ::testing::HasSubstr(",120,160,png,"));
  // The second run takes all four decodes from the store.
  for (const char* said : {"Pictures Decoded: 0\n", "Pictures From Store: 4\n"}) {
    EXPECT_THAT(csv.err, ::testing::HasSubstr(said));
  }

  // The pictures from the store are decoded again before they go; the reference stays.
  const Outcome cleaned = RunScan(
      {"--similar-pictures", "--keep", "largest-picture", "--delete", "--yes", tree.Root()});
  // The half copy and the turned copy are deleted, the reference stays, and other.jpg belongs to
  // no group and is left alone.
  EXPECT_THAT(cleaned.err, ::testing::HasSubstr("Copies Done: 2\n"));
  EXPECT_TRUE(std::filesystem::exists(photo));
  EXPECT_TRUE(std::filesystem::exists(tree.Path("b/other.jpg")));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("b/photo-half.jpg")));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("b/photo-turned.png")));
}
#endif

}  // namespace
}  // namespace corvane::testing
