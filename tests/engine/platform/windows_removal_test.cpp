// Removing copies on Windows: each copy is checked on the handle it is removed through, nothing is
// reached through a junction or link, and the kept copy is never touched.

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/copy_removal.h"
#include "engine/platform/deletion.h"
#include "engine/platform/file_system.h"
#include "engine/platform/folder_check.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/trash.h"
#include "engine/platform/windows/removal_steps.h"
#include "engine/platform/windows/wide_text.h"
#include "engine/scan/scan_engine.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using platform::CopyState;
using platform::DeletionOutcome;
using platform::LinkOutcome;
using platform::TrashOutcome;

std::string Utf8(const fs::path& path) { return platform::ToWtf8(path.wstring()); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

FileIdentity Scanned(const fs::path& path) {
  platform::NodeStatus status;
  EXPECT_TRUE(platform::StatPath(Utf8(path), status)) << path;
  return status.identity;
}

// A copy renamed aside and back has a new change time; the rest is as the scan met it.
bool AsScannedButForChangeTime(FileIdentity now, const FileIdentity& scanned) {
  now.changed = scanned.changed;
  return now == scanned;
}

// Wine, which gives Unix names for its paths.
bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") !=
         nullptr;
}

// A folder of its own in the system's temporary folder, gone with the test.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("corvane-removal-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& Root() const { return root_; }

  fs::path File(const fs::path& relative, const std::string& content) const {
    fs::create_directories((root_ / relative).parent_path());
    WriteText(root_ / relative, content);
    return root_ / relative;
  }

 private:
  fs::path root_;
};

// The layout of a junction's reparse data, which only the driver kit's headers declare.
struct JunctionData {
  DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  WORD dataLength = 0;
  WORD reserved = 0;
  WORD targetOffset = 0;
  WORD targetLength = 0;
  WORD printOffset = 0;
  WORD printLength = 0;
  wchar_t names[1024] = {};
};

bool MakeJunction(const fs::path& link, const fs::path& target) {
  fs::create_directory(link);
  const HANDLE folder =
      ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring name = L"\\??\\" + target.wstring();
  JunctionData data;
  name.copy(data.names, name.size());
  data.targetLength = static_cast<WORD>(name.size() * sizeof(wchar_t));
  data.printOffset = static_cast<WORD>(data.targetLength + sizeof(wchar_t));
  data.dataLength = static_cast<WORD>(4 * sizeof(WORD) + data.printOffset + sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, data.dataLength + 8,
                                      nullptr, 0, &returned, nullptr);
  ::CloseHandle(folder);
  if (!made) fs::remove(link);
  return made != FALSE;
}

// Wine's own name for a path on a Unix file system; empty elsewhere.
std::string UnixNameOf(const fs::path& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName != nullptr ? unixName(path.c_str()) : nullptr;
  if (name == nullptr) return {};
  std::string copy = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return copy;
}

// A call of the Linux kernel with two string arguments, made from under Wine.
long LinuxCall(long number, const char* first, const char* second) {
  long result = -1;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(first), "S"(second)
               : "rcx", "r11", "memory");
  return result;
}

// A link to a folder, gone with the test. A junction where the system makes them; Wine makes
// none, but shows a Unix symbolic link to a folder as a reparse point, so under Wine the test
// makes one of those with the Linux call itself.
class FolderLink {
 public:
  FolderLink(const fs::path& link, const fs::path& target) : link_(link) {
    if (MakeJunction(link, target)) {
      made_ = true;
      return;
    }
    unixLink_ = UnixNameOf(link);
    const std::string unixTarget = UnixNameOf(target);
    constexpr long kSymlink = 88;
    made_ = !unixLink_.empty() && !unixTarget.empty() &&
            LinuxCall(kSymlink, unixTarget.c_str(), unixLink_.c_str()) == 0;
  }
  ~FolderLink() {
    if (!made_) return;
    constexpr long kUnlink = 87;
    if (unixLink_.empty()) {
      ::RemoveDirectoryW(link_.c_str());
    } else {
      LinuxCall(kUnlink, unixLink_.c_str(), nullptr);
    }
  }
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  bool IsMade() const { return made_; }

 private:
  fs::path link_;
  std::string unixLink_;  // when made by Linux
  bool made_ = false;
};

// One copy "name.txt" in the folder "a", met by a scan.
class WindowsRemoval : public ::testing::Test {
 protected:
  WindowsRemoval()
      : copy_(tree_.File("a/name.txt", "the same content")), scanned_(Scanned(copy_)) {}

  std::string Folder() const { return Utf8(copy_.parent_path()); }
  platform::ScannedCopy Copy(const FileIdentity& identity) const {
    return {Folder(), "name.txt", identity};
  }

  TempFolder tree_;
  fs::path copy_;
  FileIdentity scanned_;
  KeptCopy kept_;
};

TEST_F(WindowsRemoval, DeletesTheCopyAsTheScanWroteItsFolderOrWithForwardSlashes) {
  std::string slashed = Folder();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const fs::path second = tree_.File("b/name.txt", "the same content");
  const FileIdentity secondScanned = Scanned(second);

  EXPECT_EQ(platform::CheckCopy(Folder(), "name.txt", scanned_).state, CopyState::AsScanned);
  EXPECT_EQ(platform::DeleteCopy(Copy(scanned_), kept_.Scanned()).outcome,
            DeletionOutcome::Deleted);
  EXPECT_FALSE(fs::exists(copy_));
  std::string secondFolder = Utf8(second.parent_path());
  std::replace(secondFolder.begin(), secondFolder.end(), '\\', '/');
  EXPECT_EQ(
      platform::DeleteCopy({secondFolder, "name.txt", secondScanned}, kept_.Scanned()).outcome,
      DeletionOutcome::Deleted);
  EXPECT_FALSE(fs::exists(second));
}

// The `\\?\` form, which the C++ library does not use for long paths.
std::wstring Long(const fs::path& path) { return L"\\\\?\\" + path.wstring(); }

bool ExistsLong(const fs::path& path) {
  return ::GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An empty file, made through the `\\?\` form; false when the system takes no such name.
bool MakeFileLong(const fs::path& path) {
  const HANDLE made =
      ::CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(made);
  return true;
}

TEST_F(WindowsRemoval, DeletesCopiesWithLongPathsAndNamesOutsideTheCodePage) {
  const fs::path deep =
      tree_.Root() / std::wstring(120, L'd') / std::wstring(120, L'e') / std::wstring(120, L'f');
  for (fs::path folder = tree_.Root(); const fs::path& part : fs::relative(deep, tree_.Root())) {
    folder /= part;
    ASSERT_TRUE(::CreateDirectoryW(Long(folder).c_str(), nullptr)) << ::GetLastError();
  }
  std::vector<fs::path> copies = {deep / L"name.txt",
                                  tree_.Root() / L"\u03a9\u6f22\u5b57 \U0001F600.txt"};
  ASSERT_GT(copies.front().wstring().size(), 300u);
  for (const fs::path& copy : copies) ASSERT_TRUE(MakeFileLong(copy)) << copy;
  // A name with half a surrogate pair, where the file system takes one.
  const fs::path halfPair = tree_.Root() / (std::wstring(L"half ") + wchar_t{0xD800} + L".txt");
  if (MakeFileLong(halfPair)) copies.push_back(halfPair);

  for (const fs::path& copy : copies) {
    const platform::DeletionResult result = platform::DeleteCopy(
        {Utf8(copy.parent_path()), Utf8(copy.filename()), Scanned(copy)}, kept_.Scanned());
    EXPECT_EQ(result.outcome, DeletionOutcome::Deleted) << result.error.message();
    EXPECT_FALSE(ExistsLong(copy)) << copy;
  }
  for (fs::path folder = deep; folder != tree_.Root(); folder = folder.parent_path()) {
    ::RemoveDirectoryW(Long(folder).c_str());
  }
}

// What happens to the copy after the scan, and what the check and the deletion then say.
struct Mend {
  const char* what;
  std::function<void(const fs::path& copy)> happen;
  CopyState check;
  DeletionOutcome deletion;
};

TEST_F(WindowsRemoval, LeavesACopyThatIsNoLongerWhatTheScanMet) {
  const Mend mends[] = {
      {"written to", [](const fs::path& copy) { WriteText(copy, "other content, longer"); },
       CopyState::Changed, DeletionOutcome::Changed},
      {"replaced by another file with the same size and time",
       [](const fs::path& copy) {
         const auto time = fs::last_write_time(copy);
         fs::remove(copy);
         WriteText(copy, "the same CONTENT");
         fs::last_write_time(copy, time);
       },
       CopyState::Changed, DeletionOutcome::Changed},
      {"replaced by a folder",
       [](const fs::path& copy) {
         fs::remove(copy);
         fs::create_directory(copy);
       },
       CopyState::NotPlainFile, DeletionOutcome::NotPlainFile},
      {"its folder replaced by a file",
       [](const fs::path& copy) {
         fs::remove_all(copy.parent_path());
         WriteText(copy.parent_path(), "a file now");
       },
       CopyState::NotPlainFile, DeletionOutcome::NotPlainFile},
      {"gone", [](const fs::path& copy) { fs::remove(copy); }, CopyState::SystemError,
       DeletionOutcome::SystemRefused},
  };
  for (const Mend& mend : mends) {
    SCOPED_TRACE(mend.what);
    const TempFolder tree;
    const fs::path copy = tree.File("a/name.txt", "the same content");
    const FileIdentity scanned = Scanned(copy);
    mend.happen(copy);
    const std::string after = fs::exists(copy) ? ReadText(copy) : "";
    const std::string folder = Utf8(copy.parent_path());

    EXPECT_EQ(platform::CheckCopy(folder, "name.txt", scanned).state, mend.check);
    const KeptCopy kept;
    const platform::DeletionResult result =
        platform::DeleteCopy({folder, "name.txt", scanned}, kept.Scanned());
    EXPECT_EQ(result.outcome, mend.deletion);
    EXPECT_EQ(fs::exists(copy) ? ReadText(copy) : "", after);
  }
}

TEST_F(WindowsRemoval, ReportsTheSystemsReasonWhenTheCopyIsGone) {
  fs::remove(copy_);
  const platform::DeletionResult result = platform::DeleteCopy(Copy(scanned_), kept_.Scanned());
  EXPECT_EQ(result.outcome, DeletionOutcome::SystemRefused);
  EXPECT_EQ(result.error, std::errc::no_such_file_or_directory) << result.error.message();
}

TEST_F(WindowsRemoval, LeavesACopyThatAnotherProgramHoldsOpenWithoutSharing) {
  const HANDLE held =
      ::CreateFileW(copy_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const platform::DeletionResult result = platform::DeleteCopy(Copy(scanned_), kept_.Scanned());
  ::CloseHandle(held);
  EXPECT_EQ(result.outcome, DeletionOutcome::SystemRefused);
  EXPECT_EQ(result.error, std::errc::device_or_resource_busy) << result.error.message();
  EXPECT_EQ(ReadText(copy_), "the same content");
}

// The names in a folder.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(Utf8(entry.path().filename()));
  return names;
}

// Windows deletes no read-only file; the system's refusal is reported, as for any other.
TEST_F(WindowsRemoval, LeavesAReadOnlyCopy) {
  ASSERT_TRUE(::SetFileAttributesW(copy_.c_str(), FILE_ATTRIBUTE_READONLY));
  // Marked read-only before the scan: the mark changes the file.
  const platform::DeletionResult result =
      platform::DeleteCopy(Copy(Scanned(copy_)), kept_.Scanned());
  EXPECT_EQ(result.outcome, DeletionOutcome::SystemRefused);
  EXPECT_EQ(result.error, std::errc::permission_denied) << result.error.message();
  EXPECT_EQ(ReadText(copy_), "the same content");
  // Nor is one linked over, which would leave it under its private name.
  const fs::path other = tree_.File("b/name.txt", "the same content");
  const platform::LinkResult linked = platform::ReplaceByHardLink(
      Copy(Scanned(copy_)), {Utf8(other.parent_path()), "name.txt", Scanned(other)});
  EXPECT_EQ(linked.outcome, LinkOutcome::SystemRefused);
  EXPECT_EQ(linked.error, std::errc::permission_denied) << linked.error.message();
  EXPECT_EQ(ReadText(copy_), "the same content");
  EXPECT_THAT(NamesIn(copy_.parent_path()), ::testing::ElementsAre("name.txt"));
  ::SetFileAttributesW(copy_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsRemoval, ReachesNothingThroughAJunction) {
  const fs::path link = tree_.Root() / "link";
  const FolderLink made(link, copy_.parent_path());
  if (!made.IsMade()) {
    GTEST_SKIP() << "this system makes neither junctions nor links to folders";
  }
  const std::string through = Utf8(link);
  const FileIdentity seen = Scanned(link / "name.txt");
  platform::Trash trash;

  EXPECT_EQ(platform::CheckCopy(through, "name.txt", seen).state, CopyState::NotPlainFile);
  EXPECT_EQ(platform::DeleteCopy({through, "name.txt", seen}, kept_.Scanned()).outcome,
            DeletionOutcome::NotPlainFile);
  EXPECT_EQ(trash.MoveToTrash({through, "name.txt", seen}, kept_.Scanned()).outcome,
            TrashOutcome::NotPlainFile);
  const fs::path other = tree_.File("b/name.txt", "the same content");
  EXPECT_EQ(platform::ReplaceByHardLink({through, "name.txt", seen},
                                        {Utf8(other.parent_path()), "name.txt", Scanned(other)})
                .outcome,
            LinkOutcome::NotPlainFile);
  EXPECT_EQ(platform::ReplaceByHardLink({Utf8(other.parent_path()), "name.txt", Scanned(other)},
                                        {through, "name.txt", seen})
                .outcome,
            LinkOutcome::KeptChanged);
  EXPECT_EQ(ReadText(copy_), "the same content");
  EXPECT_FALSE(Scanned(other).SameFileAs(scanned_));

  std::error_code error;
  EXPECT_EQ(platform::ResolveFolder(through, error), platform::ResolveFolder(Folder(), error))
      << error.message();
}

TEST_F(WindowsRemoval, ReplacesACopyByAHardLinkToTheKeptCopy) {
  const fs::path other = tree_.File("b/name.txt", "the same content");
  const platform::ScannedCopy kept{Folder(), "name.txt", scanned_};
  const platform::ScannedCopy target{Utf8(other.parent_path()), "name.txt", Scanned(other)};

  const platform::LinkResult result = platform::ReplaceByHardLink(target, kept);
  EXPECT_EQ(result.outcome, LinkOutcome::Linked) << result.error.message();
  EXPECT_TRUE(Scanned(other).SameFileAs(scanned_));
  EXPECT_EQ(ReadText(other), "the same content");
  EXPECT_THAT(NamesIn(other.parent_path()), ::testing::ElementsAre("name.txt"));
  // The link moved the kept copy's change time; the result tells its new identity.
  EXPECT_EQ(result.keptNow, Scanned(copy_));
  // Done once, it is already one file.
  EXPECT_EQ(platform::ReplaceByHardLink({target.folder, "name.txt", Scanned(other)},
                                        {Folder(), "name.txt", result.keptNow})
                .outcome,
            LinkOutcome::Linked);
}

TEST_F(WindowsRemoval, LinksNothingWhenEitherCopyChangedAndNeverTouchesTheKeptOne) {
  const fs::path other = tree_.File("b/name.txt", "the same content");
  const platform::ScannedCopy kept{Folder(), "name.txt", scanned_};
  const platform::ScannedCopy target{Utf8(other.parent_path()), "name.txt", Scanned(other)};

  WriteText(copy_, "the kept copy, written to");
  EXPECT_EQ(platform::ReplaceByHardLink(target, kept).outcome, LinkOutcome::KeptChanged);
  EXPECT_EQ(ReadText(other), "the same content");
  EXPECT_EQ(ReadText(copy_), "the kept copy, written to");

  WriteText(copy_, "the same content");
  const platform::ScannedCopy keptAgain{Folder(), "name.txt", Scanned(copy_)};
  WriteText(other, "the copy, written to");
  EXPECT_EQ(platform::ReplaceByHardLink(target, keptAgain).outcome, LinkOutcome::Changed);
  EXPECT_EQ(ReadText(other), "the copy, written to");
  EXPECT_FALSE(Scanned(other).SameFileAs(scanned_));
  EXPECT_THAT(NamesIn(other.parent_path()), ::testing::ElementsAre("name.txt"));
}

// A folder for a second copy on another volume than the temporary folder, if a drive offers one.
fs::path FolderOnAnotherVolume(const fs::path& besides) {
  DWORD serial = 0;
  ::GetVolumeInformationW(besides.root_path().c_str(), nullptr, 0, &serial, nullptr, nullptr,
                          nullptr, 0);
  const DWORD drives = ::GetLogicalDrives();
  for (wchar_t letter = L'C'; letter <= L'Z'; ++letter) {
    if ((drives & (1u << (letter - L'A'))) == 0) continue;
    const std::wstring root = {letter, L':', L'\\'};
    DWORD other = 0;
    if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED ||
        !::GetVolumeInformationW(root.c_str(), nullptr, 0, &other, nullptr, nullptr, nullptr, 0) ||
        other == serial) {
      continue;
    }
    for (const wchar_t* below : {L"tmp", L"Temp", L""}) {
      const fs::path folder =
          fs::path(root) / below / ("corvane-removal-" + std::to_string(std::random_device{}()));
      std::error_code error;
      if (fs::create_directories(folder, error)) return folder;
    }
  }
  return {};
}

TEST_F(WindowsRemoval, LinksNoCopiesOnTwoVolumes) {
  const fs::path elsewhere = FolderOnAnotherVolume(tree_.Root());
  if (elsewhere.empty()) GTEST_SKIP() << "no second volume to write to";
  WriteText(elsewhere / "name.txt", "the same content");
  const platform::LinkResult result =
      platform::ReplaceByHardLink({Utf8(elsewhere), "name.txt", Scanned(elsewhere / "name.txt")},
                                  {Folder(), "name.txt", scanned_});
  std::error_code ignored;
  fs::remove_all(elsewhere, ignored);
  EXPECT_EQ(result.outcome, LinkOutcome::OtherFileSystem);
  EXPECT_EQ(result.error, std::errc::cross_device_link) << result.error.message();
}

// The Recycle Bin takes the copy, or it stays where it is: it is never deleted instead, and no
// other name for it is left behind. Wine has no file operation; its older shell call moves the
// file to the user's freedesktop.org trash where it can and deletes it for good where it cannot,
// and then the copy must come back. The name tells whoever finds it in their bin where it came
// from.
TEST(WindowsTrash, MovesTheCopyToTheRecycleBinOrLeavesIt) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
    SCOPED_TRACE(attributes);
    const TempFolder tree;
    const fs::path copy = tree.File("a/corvane-removal-test.txt", "the same content");
    ASSERT_TRUE(::SetFileAttributesW(copy.c_str(), attributes));
    const FileIdentity scanned = Scanned(copy);
    platform::Trash trash;
    const KeptCopy kept;
    const platform::TrashResult result = trash.MoveToTrash(
        {Utf8(copy.parent_path()), Utf8(copy.filename()), scanned}, kept.Scanned());
    if (result.outcome == TrashOutcome::Trashed) {
      EXPECT_THAT(NamesIn(copy.parent_path()), ::testing::IsEmpty());
      continue;
    }
    EXPECT_THAT(result.outcome,
                ::testing::AnyOf(TrashOutcome::NoTrash, TrashOutcome::SystemRefused));
    EXPECT_TRUE(result.error);
    EXPECT_EQ(ReadText(copy), "the same content");
    EXPECT_TRUE(AsScannedButForChangeTime(Scanned(copy), scanned));
    EXPECT_THAT(NamesIn(copy.parent_path()), ::testing::ElementsAre("corvane-removal-test.txt"));
    ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(WindowsRemoval, SendsNothingToTheRecycleBinThatChangedSinceTheScan) {
  WriteText(copy_, "written to since");
  platform::Trash trash;
  EXPECT_EQ(trash.MoveToTrash(Copy(scanned_), kept_.Scanned()).outcome, TrashOutcome::Changed);
  EXPECT_EQ(ReadText(copy_), "written to since");
}

TEST_F(WindowsRemoval, ResolvesAFolderToTheFormTheScanWrites) {
  std::error_code error;
  const std::string real = platform::ResolveFolder(Folder(), error);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(real.find('/'), std::string::npos);
  std::string slashed = Folder() + "/../a/";
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(platform::ResolveFolder(slashed, error), real) << error.message();

  const std::string drive = Utf8(tree_.Root().root_name());
  EXPECT_EQ(platform::ResolveFolder(drive + "\\", error), drive) << error.message();

  EXPECT_EQ(platform::ResolveFolder(Utf8(copy_), error), "");
  EXPECT_EQ(error, std::errc::not_a_directory);
  EXPECT_EQ(platform::ResolveFolder(Folder() + "\\missing", error), "");
  EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();
}

// The copies of one file in folders A, B and C, grouped by a real scan, so that the removal checks
// what the listing met.
struct ScannedCopies {
  ScannedCopies() {
    std::vector<std::string> roots;
    for (const char* folder : {"A", "B", "C"}) {
      copies.push_back(tree.File(fs::path(folder) / "name.txt", "the same content"));
      roots.push_back(Utf8(tree.Root() / folder));
    }
    engine.Run(roots, {});
    EXPECT_EQ(engine.Groups().Count(), 1u);
  }

  std::vector<std::string> Contents() const {
    std::vector<std::string> contents;
    for (const fs::path& copy : copies) contents.push_back(fs::exists(copy) ? ReadText(copy) : "");
    return contents;
  }

  TempFolder tree;
  std::vector<fs::path> copies;
  ScanEngine engine;
};

TEST(WindowsRemovalAfterAScan, DeletesTheChosenCopyAsTheListingMetIt) {
  ScannedCopies scanned;
  const std::size_t chosen[] = {1};
  const RemovalResult result = RemoveCopies(scanned.engine.Groups(), 0, chosen);
  EXPECT_EQ(result.outcome, RemovalOutcome::Kept);
  EXPECT_THAT(result.notDeleted, ::testing::IsEmpty());
  EXPECT_THAT(scanned.Contents(),
              ::testing::ElementsAre("the same content", "", "the same content"));
}

TEST(WindowsRemovalAfterAScan, DeletesNothingWhenNoCopyThatStaysIsAsScanned) {
  ScannedCopies scanned;
  WriteText(scanned.copies[1], "written to");
  fs::remove(scanned.copies[2]);
  const std::size_t chosen[] = {0};
  const RemovalResult result = RemoveCopies(scanned.engine.Groups(), 0, chosen);
  EXPECT_EQ(result.outcome, RemovalOutcome::Refused);
  EXPECT_EQ(result.refusal, RemovalRefusal::NoCopyWouldStay);
  EXPECT_THAT(scanned.Contents(), ::testing::ElementsAre("the same content", "written to", ""));
}

TEST(WindowsRemovalAfterAScan, CleansUpByDeletionOrHardLinksAndLeavesAChangedKeptCopyAlone) {
  for (const CleanupAction action : {CleanupAction::Delete, CleanupAction::HardLink}) {
    SCOPED_TRACE(action == CleanupAction::Delete ? "delete" : "hard link");
    ScannedCopies keptChanged;
    WriteText(keptChanged.copies[0], "the kept copy, written to");
    const CleanupResult leftAlone = CleanUp(keptChanged.engine.Groups(), {}, action);
    EXPECT_EQ(leftAlone.copiesDone, 0u);
    EXPECT_THAT(keptChanged.Contents(),
                ::testing::ElementsAre("the kept copy, written to", "the same content",
                                       "the same content"));

    ScannedCopies scanned;
    const CleanupResult cleaned = CleanUp(scanned.engine.Groups(), {}, action);
    EXPECT_EQ(cleaned.copiesDone, 2u);
    EXPECT_THAT(cleaned.notCleaned, ::testing::IsEmpty());
    if (action == CleanupAction::Delete) {
      EXPECT_THAT(scanned.Contents(), ::testing::ElementsAre("the same content", "", ""));
    } else {
      EXPECT_TRUE(Scanned(scanned.copies[2]).SameFileAs(Scanned(scanned.copies[0])));
      EXPECT_THAT(scanned.Contents(), ::testing::Each("the same content"));
    }
  }
}

// No Windows file system shares blocks here yet: the clean-up says so once and touches nothing.
TEST(WindowsRemovalAfterAScan, SharesNoBlocksAndSaysSoOnceForTheFileSystem) {
  ScannedCopies scanned;
  const CleanupResult result = CleanUp(scanned.engine.Groups(), {}, CleanupAction::ShareSpace);
  EXPECT_EQ(result.copiesDone, 0u);
  EXPECT_THAT(result.notCleaned, ::testing::IsEmpty());
  ASSERT_EQ(result.cannotShare.size(), 1u);
  EXPECT_EQ(result.cannotShare[0].copies, 2u);
  EXPECT_THAT(scanned.Contents(), ::testing::Each("the same content"));
  EXPECT_EQ(scanned.engine.Groups()[0].LocationCount(), 3u);
}

// The three ways a copy goes, with what each says in the terms the tests below compare.
enum class Action { Delete, Trash, Link };

const char* NameOf(Action action) {
  switch (action) {
    case Action::Delete:
      return "delete";
    case Action::Trash:
      return "trash";
    case Action::Link:
      return "hard link";
  }
  return "";
}

struct Acted {
  bool done = false;  // deleted, in the bin, or linked
  bool keptChanged = false;
  std::string movedTo;
  bool freedSpace = true;
};

Acted Act(Action action, const platform::ScannedCopy& copy, const platform::ScannedCopy& kept) {
  switch (action) {
    case Action::Delete: {
      const platform::DeletionResult result = platform::DeleteCopy(copy, kept);
      return {result.outcome == DeletionOutcome::Deleted,
              result.outcome == DeletionOutcome::KeptChanged, result.movedTo, result.freedSpace};
    }
    case Action::Trash: {
      platform::Trash trash;
      const platform::TrashResult result = trash.MoveToTrash(copy, kept);
      return {result.outcome == TrashOutcome::Trashed, result.outcome == TrashOutcome::KeptChanged,
              result.movedTo, false};
    }
    case Action::Link: {
      const platform::LinkResult result = platform::ReplaceByHardLink(copy, kept);
      return {result.outcome == LinkOutcome::Linked, result.outcome == LinkOutcome::KeptChanged,
              result.movedTo, result.freedSpace};
    }
  }
  return {};
}

// Runs `change` when a removal reaches `step`, for as long as it lives.
class AtStep {
 public:
  AtStep(platform::removal::Step step, std::function<void()> change) {
    platform::removal::WatchSteps([step, change = std::move(change)](platform::removal::Step now) {
      if (now == step) change();
    });
  }
  ~AtStep() { platform::removal::WatchSteps({}); }
  AtStep(const AtStep&) = delete;
  AtStep& operator=(const AtStep&) = delete;
};

// A file made where nothing stands; false when the name is taken.
bool MakeNewFile(const fs::path& path, const std::string& content) {
  const HANDLE made =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  ::WriteFile(made, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(made);
  return true;
}

// The copy "a/name.txt" and the copy that stays, "b/name.txt", met by a scan.
struct TwoCopies {
  TwoCopies()
      : copy(tree.File("a/name.txt", "the same content")),
        keptPath(tree.File("b/name.txt", "the same content")),
        scanned{Utf8(copy.parent_path()), "name.txt", Scanned(copy)},
        kept{Utf8(keptPath.parent_path()), "name.txt", Scanned(keptPath)} {}

  TempFolder tree;
  fs::path copy;
  fs::path keptPath;
  platform::ScannedCopy scanned;
  platform::ScannedCopy kept;
};

// Another program moves the copy away and saves a new file under its name, at the moment the copy
// is checked and at the moment it stands under its private name. What goes is the checked copy:
// the new file stays as it was made. While the copy is held for deleting or linking, nobody can
// move it. The bin's move needs that leave, so for the bin the copy can be moved; Windows then
// renames it through its handle from wherever it went, while Wine renames by the path the handle
// was opened with, meets the new file there, and gives up. No private name is left but the one
// reported, when the new file took the copy's name before a link could.
TEST(WindowsRemovalSwap, ActsOnTheCheckedCopyWhateverIsSwappedInAtItsName) {
  using platform::removal::Step;
  struct Case {
    Action action;
    Step step;
    bool movable;  // the copy can be moved away at that step
    bool newFile;  // the new file gets the copy's name
    bool done;
  };
  const Case cases[] = {
      {Action::Delete, Step::CopyChecked, false, false, true},
      {Action::Delete, Step::CopySetAside, false, true, true},
      {Action::Trash, Step::CopyChecked, true, true, !UnderWine()},
      {Action::Trash, Step::CopySetAside, false, true, true},
      {Action::Link, Step::CopyChecked, false, false, true},
      {Action::Link, Step::CopySetAside, false, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(NameOf(test.action)) +
                 (test.step == Step::CopyChecked ? ", checked" : ", set aside"));
    const TwoCopies copies;
    const fs::path movedAway = copies.copy.parent_path() / "moved away.txt";
    bool moved = false;
    bool made = false;
    Acted acted;
    {
      const AtStep swap(test.step, [&] {
        moved = ::MoveFileExW(copies.copy.c_str(), movedAway.c_str(), 0) != 0;
        made = MakeNewFile(copies.copy, "a new file");
      });
      acted = Act(test.action, copies.scanned, copies.kept);
    }
    EXPECT_EQ(moved, test.movable);
    EXPECT_EQ(made, test.newFile);
    EXPECT_EQ(acted.done, test.done);
    EXPECT_EQ(ReadText(copies.keptPath), "the same content");
    // What the folder holds: the new file, the copy where it was left, or the link.
    std::vector<std::string> expected;
    if (made) {
      EXPECT_EQ(ReadText(copies.copy), "a new file");
      expected.push_back("name.txt");
    } else if (test.action == Action::Link) {
      EXPECT_TRUE(Scanned(copies.copy).SameFileAs(Scanned(copies.keptPath)));
      expected.push_back("name.txt");
    }
    if (moved && !acted.done) {
      EXPECT_EQ(ReadText(movedAway), "the same content");
      expected.push_back("moved away.txt");
    }
    if (!acted.movedTo.empty()) {
      const fs::path reported = fs::path(platform::FromWtf8(acted.movedTo));
      EXPECT_EQ(reported.parent_path(), copies.copy.parent_path());
      EXPECT_EQ(ReadText(reported), "the same content");
      expected.push_back(Utf8(reported.filename()));
    }
    EXPECT_THAT(NamesIn(copies.copy.parent_path()), ::testing::UnorderedElementsAreArray(expected));
  }
}

// Nor can the copy's folder be moved away while the copy is worked on, so no other folder comes
// to stand at its path.
TEST(WindowsRemovalSwap, HoldsTheCopysFolder) {
  for (const Action action : {Action::Delete, Action::Trash, Action::Link}) {
    SCOPED_TRACE(NameOf(action));
    const TwoCopies copies;
    const fs::path folder = copies.copy.parent_path();
    bool moved = true;
    Acted acted;
    {
      const AtStep move(platform::removal::Step::CopySetAside, [&] {
        moved = ::MoveFileExW(folder.c_str(), (folder.wstring() + L" moved").c_str(), 0) != 0;
      });
      acted = Act(action, copies.scanned, copies.kept);
    }
    EXPECT_FALSE(moved);
    EXPECT_TRUE(acted.done);
  }
}

// The kept copy goes at the moment the copy stands under its private name: nothing is done, and
// the copy is back under its own name, as it was.
TEST(WindowsRemovalSwap, LeavesTheCopyWhenTheKeptCopyGoesBeforeTheAct) {
  for (const Action action : {Action::Delete, Action::Trash, Action::Link}) {
    SCOPED_TRACE(NameOf(action));
    const TwoCopies copies;
    Acted acted;
    {
      const AtStep gone(platform::removal::Step::CopySetAside,
                        [&] { EXPECT_TRUE(::DeleteFileW(copies.keptPath.c_str())); });
      acted = Act(action, copies.scanned, copies.kept);
    }
    EXPECT_FALSE(acted.done);
    EXPECT_TRUE(acted.keptChanged);
    EXPECT_EQ(acted.movedTo, "");
    EXPECT_TRUE(AsScannedButForChangeTime(Scanned(copies.copy), copies.scanned.identity));
    EXPECT_EQ(ReadText(copies.copy), "the same content");
    EXPECT_THAT(NamesIn(copies.copy.parent_path()), ::testing::ElementsAre("name.txt"));
  }
}

// Bytes are freed only when the last name of the copy goes.
TEST(WindowsRemovalSwap, FreesSpaceOnlyWithTheCopysLastName) {
  for (const Action action : {Action::Delete, Action::Link}) {
    for (const bool otherName : {false, true}) {
      SCOPED_TRACE(std::string(NameOf(action)) + (otherName ? ", with another name" : ""));
      const TwoCopies copies;
      const fs::path second = copies.tree.Root() / "second name.txt";
      if (otherName) {
        ASSERT_TRUE(::CreateHardLinkW(second.c_str(), copies.copy.c_str(), nullptr));
      }
      const Acted acted =
          Act(action, {copies.scanned.folder, "name.txt", Scanned(copies.copy)}, copies.kept);
      EXPECT_TRUE(acted.done);
      EXPECT_EQ(acted.freedSpace, !otherName);
      if (otherName) {
        EXPECT_EQ(ReadText(second), "the same content");
      }
    }
  }
}

}  // namespace
}  // namespace corvane::testing
