/*
 * Checks byte by byte that a copy set aside still matches the kept copy. SameContentAsKept decides
 * whether a comparison is needed and sends look-alikes to their own check. It then opens the kept
 * folder and calls CompareContent. CompareContent opens both files with OpenChecked against their
 * scanned identities and compares them in pieces of up to 1 MiB, read by ReadPiece. An empty
 * CopyCheck means a match; otherwise it is Changed or SystemError.
 */
#include "engine/platform/linux/same_content.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/checked_copy.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

// 1 MiB, the largest piece read from each file at a time.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Reads exactly `size` bytes at `offset`: false when the file ends before, or the read fails.
bool ReadPiece(int file, std::byte* buffer, std::size_t size, off_t offset, CopyCheck& check) {
  std::size_t done = 0;
  while (done < size) {
    // A read may return fewer bytes than asked for, so the loop continues from where it stopped.
    const ssize_t count =
        sys::ReadAt(file, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (count < 0) {
      check = {CopyState::SystemError, LastError()};
      return false;
    }
    if (count == 0) {
      check = {CopyState::Changed, {}};  // shorter than the scan met it
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

CopyCheck CompareContent(int folder, const std::string& name, const FileIdentity& expected,
                         int otherFolder, const std::string& otherName, const FileIdentity& other) {
  // Different sizes can never match, so no file is opened.
  if (expected.size != other.size) return {CopyState::Changed, {}};
  CopyCheck check;
  const FileDescriptor mine = OpenChecked(folder, name, expected, Match::SameNode, check);
  // check already holds OpenChecked's reason.
  if (!mine.IsOpen()) return check;
  const FileDescriptor theirs = OpenChecked(otherFolder, otherName, other, Match::SameNode, check);
  if (!theirs.IsOpen()) return check;
  // No larger than the file, and not zeroed: most copies are small, and a clean-up compares
  // thousands of them.
  const auto piece =
      static_cast<std::size_t>(std::min(expected.size, static_cast<std::int64_t>(kPiece)));
  const auto ours = std::make_unique_for_overwrite<std::byte[]>(piece);
  const auto others = std::make_unique_for_overwrite<std::byte[]>(piece);
  // For example, a 2.5 MiB file is compared in pieces of 1, 1 and 0.5 MiB. An empty file skips the
  // loop and counts as a match.
  for (std::int64_t offset = 0; offset < expected.size;) {
    const auto size = static_cast<std::size_t>(
        std::min(expected.size - offset, static_cast<std::int64_t>(piece)));
    // Both files are read at the same offset; either ending early or failing stops the comparison
    // with that reason.
    if (!ReadPiece(mine.Get(), ours.get(), size, offset, check) ||
        !ReadPiece(theirs.Get(), others.get(), size, offset, check)) {
      return check;
    }
    if (std::memcmp(ours.get(), others.get(), size) != 0) return {CopyState::Changed, {}};
    offset += static_cast<std::int64_t>(size);
  }
  return {};
}

CopyCheck SameContentAsKept(int folder, const std::string& aside, const ScannedCopy& copy,
                            const ScannedCopy& kept, const ReadLease& lease, OpenFolders& open) {
  // Returns an empty check, as scanned, when neither copy was grouped by a stored print and
  // Unguarded(lease) is false.
  if (!copy.groupedByStoredPrint && !kept.groupedByStoredPrint && !Unguarded(lease)) return {};
  CopyCheck check;
  if (copy.lookAlike != nullptr) {
    // A look-alike never has the kept copy's bytes: the node set aside is looked at instead.
    const FileDescriptor opened = OpenChecked(folder, aside, copy.identity, Match::SameNode, check);
    if (!opened.IsOpen()) return check;
    // Changed whenever StillLooksLike reports false for the node opened.
    if (!copy.lookAlike->StillLooksLike(opened.Get(), copy, kept)) return {CopyState::Changed, {}};
    return {};
  }
  const int keptFolder = OpenFolder(kept.folder, open, check);
  // A negative folder means check holds the reason it could not be opened.
  if (keptFolder < 0) return check;
  return CompareContent(folder, aside, copy.identity, keptFolder, kept.name, kept.identity);
}

}  // namespace corvane::platform
