#include "engine/platform/hard_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "engine/platform/check_result.h"
#include "engine/platform/linux/checked_copy.h"

namespace corvane::platform {
namespace {

std::string TemporaryName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = ".corvane-link-";
  for (int i = 0; i < 12; ++i) name += kDigits[random() % 36];
  return name;
}

// Links `keptName` in `keptFolder` under a fresh name in `folder`; empty when that fails.
std::string LinkUnderTemporaryName(const FileDescriptor& keptFolder, const std::string& keptName,
                                   const FileDescriptor& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    if (::linkat(keptFolder.Get(), keptName.c_str(), folder.Get(), name.c_str(), 0) == 0) {
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

LinkResult ReplaceByHardLink(const ScannedCopy& copy, const ScannedCopy& kept) {
  FileDescriptor keptFolder;
  const CopyCheck keptCheck = OpenCheckedCopy(kept.folder, kept.name, kept.identity, keptFolder);
  if (keptCheck.state != CopyState::AsScanned) {
    return {LinkOutcome::KeptChanged, keptCheck.error};
  }
  FileDescriptor folder;
  const CopyCheck check = OpenCheckedCopy(copy.folder, copy.name, copy.identity, folder);
  if (check.state != CopyState::AsScanned) {
    return ResultOfCheck<LinkResult>(check);
  }
  if (copy.identity.device != kept.identity.device) {
    return {LinkOutcome::OtherFileSystem, std::make_error_code(std::errc::cross_device_link)};
  }
  if (copy.identity.SameFileAs(kept.identity)) {
    return {};  // already one file
  }

  const std::string temporary = LinkUnderTemporaryName(keptFolder, kept.name, folder);
  if (temporary.empty()) {
    return {LinkOutcome::SystemRefused, LastError()};
  }
  // The kept name may have been swapped between the check and the link: the new link must be the
  // file the scan met.
  if (CheckInFolder(folder, temporary, kept.identity).state != CopyState::AsScanned) {
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return {LinkOutcome::KeptChanged, {}};
  }
  if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), copy.name.c_str()) != 0) {
    const std::error_code error = LastError();
    ::unlinkat(folder.Get(), temporary.c_str(), 0);
    return {LinkOutcome::SystemRefused, error};
  }
  return {};
}

}  // namespace corvane::platform
