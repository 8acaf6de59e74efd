/*
 * Reads what an open handle tells about a node, in the engine's terms, and passes handles to and
 * from the C runtime's numbers. OpenForFacts opens a node without following a reparse point.
 * StatHandle then reads its attributes, reparse tag, identity, size and times, with
 * KindOfAttributes choosing the kind and FromFileTime converting each time. DescriptorOf hands a
 * handle's ownership to a runtime number, and HandleOf reads the handle back.
 */
#include "engine/platform/windows/handle_facts.h"

#include <fcntl.h>
#include <io.h>

namespace corvane::platform {

FileTime FromFileTime(const FILETIME& time) {
  constexpr std::int64_t kStepsPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const auto steps = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  // For example 116444736000000005 steps gives 0 seconds, and the remaining 5 steps give 500
  // nanoseconds.
  return {steps / kStepsPerSecond - kSecondsFrom1601To1970,
          static_cast<std::int32_t>((steps % kStepsPerSecond) * 100)};
}

EntryKind KindOfAttributes(DWORD attributes, DWORD reparseTag) {
  // A reparse point without a tag is a Unix symbolic link as Wine shows it.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      (reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag))) {
    return EntryKind::Other;
  }
  // Reached only past the reparse test, so a junction, which also carries the directory attribute,
  // never counts as Directory.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
  return EntryKind::Regular;
}

ScopedHandle OpenForFacts(const std::wstring& longPath) {
  return ScopedHandle(
      ::CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool StatHandle(HANDLE handle, NodeStatus& status, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(handle, &facts)) {
    return false;
  }
  // A node that is no reparse point keeps tag 0, which KindOfAttributes reads only when the
  // reparse attribute is set.
  DWORD tag = 0;
  if ((facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tagInfo{};
    // A reparse point whose tag cannot be read is taken for a link.
    tag = ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tagInfo, sizeof tagInfo)
              ? tagInfo.ReparseTag
              : IO_REPARSE_TAG_SYMLINK;
  }
  status.kind = KindOfAttributes(facts.dwFileAttributes, tag);
  status.identity.device = facts.dwVolumeSerialNumber;
  status.identity.inode =
      (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
  status.identity.size = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow);
  status.identity.modified = FromFileTime(facts.ftLastWriteTime);
  // The change time is not in the facts above; a file system that keeps none leaves it 0.
  FILE_BASIC_INFO basic{};
  // Zeroed before the query, so a failed FileBasicInfo call leaves no earlier value behind.
  status.identity.changed = {};
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    FILETIME changed{};
    // The 64-bit change time is split into FILETIME halves so that FromFileTime converts it like
    // the other times.
    changed.dwLowDateTime = static_cast<DWORD>(basic.ChangeTime.QuadPart & 0xFFFFFFFF);
    changed.dwHighDateTime = static_cast<DWORD>(basic.ChangeTime.QuadPart >> 32);
    status.identity.changed = FromFileTime(changed);
  }
  status.created = FromFileTime(facts.ftCreationTime);
  status.mountId = 0;
  status.linkCount = facts.nNumberOfLinks;
  if (attributes != nullptr) *attributes = facts.dwFileAttributes;
  return true;
}

}  // namespace corvane::platform

namespace corvane::platform {

FileDescriptor DescriptorOf(ScopedHandle handle) {
  if (!handle.IsOpen()) return {};
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), _O_RDONLY);
  if (descriptor < 0) return {};
  // The handle is released from ScopedHandle only once the runtime has taken it, since the
  // destructor would otherwise close it under the new number; on failure it stays held and is
  // closed when `handle` goes.
  handle.Release();
  return FileDescriptor(descriptor);
}

HANDLE HandleOf(const FileDescriptor& descriptor) {
  // The runtime keeps the handle as an integer; this is the one way back.
  return reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
      ::_get_osfhandle(descriptor.Get()));
}

}  // namespace corvane::platform
