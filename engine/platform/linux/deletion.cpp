#include "engine/platform/deletion.h"

#include <unistd.h>

#include "engine/platform/linux/checked_copy.h"

namespace corvane::platform {
namespace {

DeletionResult FromCheck(const CopyCheck& check) {
  switch (check.state) {
    case CopyState::AsScanned:
      return {};
    case CopyState::Changed:
      return {DeletionOutcome::Changed, {}};
    case CopyState::NotPlainFile:
      return {DeletionOutcome::NotPlainFile, {}};
    case CopyState::SystemError:
      break;
  }
  return {DeletionOutcome::SystemRefused, check.error};
}

}  // namespace

CopyCheck CheckCopy(const std::string& folder, const std::string& name,
                    const FileIdentity& expected) {
  FileDescriptor opened;
  return OpenCheckedCopy(folder, name, expected, opened);
}

DeletionResult DeleteCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected) {
  FileDescriptor opened;
  const CopyCheck check = OpenCheckedCopy(folder, name, expected, opened);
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
