// The removal side of the Windows layer until it is written: every call fails plainly, so that
// nothing is removed and the rest of the engine builds and runs.

#include <string>
#include <system_error>

#include "engine/platform/deletion.h"
#include "engine/platform/folder_check.h"
#include "engine/platform/hard_link.h"
#include "engine/platform/trash.h"

namespace corvane::platform {
namespace {

std::error_code NotYet() { return std::make_error_code(std::errc::function_not_supported); }

}  // namespace

CopyCheck CheckCopy(const std::string&, const std::string&, const FileIdentity&) {
  return {CopyState::SystemError, NotYet()};
}

DeletionResult DeleteCopy(const std::string&, const std::string&, const FileIdentity&) {
  return {DeletionOutcome::SystemRefused, NotYet()};
}

LinkResult ReplaceByHardLink(const ScannedCopy&, const ScannedCopy&) {
  return {LinkOutcome::SystemRefused, NotYet()};
}

std::string ResolveFolder(const std::string&, std::error_code& error) {
  error = NotYet();
  return {};
}

class Trash::Places {};

Trash::Trash() : places_(std::make_unique<Places>()) {}
Trash::Trash(std::string) : places_(std::make_unique<Places>()) {}
Trash::~Trash() = default;

TrashResult Trash::MoveToTrash(const std::string&, const std::string&, const FileIdentity&) {
  return {TrashOutcome::SystemRefused, NotYet(), {}};
}

}  // namespace corvane::platform
