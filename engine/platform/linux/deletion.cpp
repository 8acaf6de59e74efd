#include "engine/platform/deletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/linux/open_path.h"

namespace corvane::platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

bool MatchesScan(const struct stat& facts, const FileIdentity& expected) {
  return facts.st_dev == expected.device && facts.st_ino == expected.inode &&
         facts.st_size == expected.size && facts.st_mtim.tv_sec == expected.modified.seconds &&
         facts.st_mtim.tv_nsec == expected.modified.nanoseconds;
}

// The folder of a copy, opened only if every part of its path is a real folder.
CopyCheck OpenCopyFolder(const std::string& folder, FileDescriptor& opened) {
  opened = OpenFolderWithoutLinks(folder);
  if (opened.IsOpen()) {
    return {};
  }
  // A symbolic link (or a file) where the scan met a folder.
  if (errno == ENOTDIR || errno == ELOOP) {
    return {CopyState::NotPlainFile, {}};
  }
  return {CopyState::SystemError, LastError()};
}

CopyCheck CheckInFolder(const FileDescriptor& folder, const std::string& name,
                        const FileIdentity& expected) {
  struct stat facts {};
  if (::fstatat(folder.Get(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
    return {CopyState::SystemError, LastError()};
  }
  if (!S_ISREG(facts.st_mode)) {
    return {CopyState::NotPlainFile, {}};
  }
  if (!MatchesScan(facts, expected)) {
    return {CopyState::Changed, {}};
  }
  return {};
}

DeletionResult FromCheck(const CopyCheck& check) {
  switch (check.state) {
    case CopyState::AsScanned: return {};
    case CopyState::Changed: return {DeletionOutcome::Changed, {}};
    case CopyState::NotPlainFile: return {DeletionOutcome::NotPlainFile, {}};
    case CopyState::SystemError: break;
  }
  return {DeletionOutcome::SystemRefused, check.error};
}

}  // namespace

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected) {
  FileDescriptor opened;
  const CopyCheck reached = OpenCopyFolder(folder, opened);
  if (reached.state != CopyState::AsScanned) {
    return reached;
  }
  return CheckInFolder(opened, name, expected);
}

DeletionResult DeleteCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected) {
  FileDescriptor opened;
  CopyCheck check = OpenCopyFolder(folder, opened);
  if (check.state == CopyState::AsScanned) {
    check = CheckInFolder(opened, name, expected);
  }
  if (check.state != CopyState::AsScanned) {
    return FromCheck(check);
  }
  // unlinkat removes the name itself; should it have become a link since the check, the link
  // goes, never what it points to.
  if (::unlinkat(opened.Get(), name.c_str(), 0) != 0) {
    return {DeletionOutcome::SystemRefused, LastError()};
  }
  return {};
}

}  // namespace corvane::platform
