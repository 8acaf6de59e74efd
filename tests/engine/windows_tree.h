#pragma once

// What the Windows tests make beyond TempTree: names in UTF-16, attributes, junctions, files
// held open.

#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/windows/handle_facts.h"
#include "engine/platform/windows/long_path.h"
#include "engine/platform/windows/wide_text.h"
#include "tests/engine/test_tree.h"

namespace corvane::testing {

// A file with `content` at a path of any length and any UTF-16 name; false when it cannot be
// made.
inline bool MakeWideFile(const std::wstring& longPath, const std::string& content) {
  const platform::ScopedHandle file(::CreateFileW(longPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.IsOpen() &&
         ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written,
                     nullptr) &&
         written == content.size();
}

inline std::wstring LongPathIn(const TempTree& tree, const std::string& relative) {
  return platform::LongPath(tree.Path(relative));
}

// The Unix name of a path under Wine; empty elsewhere.
inline std::wstring UnixName(const std::wstring& path) {
  using UnixNameOf = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(path.c_str());
  const std::wstring result = name != nullptr ? platform::FromWtf8(name) : std::wstring();
  ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

// Runs a Unix program, which Wine starts like any other, and waits until `done` holds. Wine
// cannot wait for the Unix process itself.
inline bool RunUnixUntil(std::wstring command, const std::function<bool()>& done) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  for (int tries = 0; tries < 200; ++tries) {
    if (done()) return true;
    ::Sleep(50);
  }
  return false;
}

inline bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A junction (a mount point reparse point) to a folder, removed again when it goes. Wine on
// Linux makes no junctions but shows a Unix symbolic link to a folder as a reparse point, so
// there the link is made and removed by the Unix ln and rm.
class FolderLink {
 public:
  FolderLink(const TempTree& tree, const std::string& relative, const std::string& target)
      : link_(LongPathIn(tree, relative)) {
    made_ = MakeJunction(platform::LongPath(target)) ||
            (::GetLastError() == ERROR_NOT_SUPPORTED && MakeUnixLink(platform::LongPath(target)));
  }
  ~FolderLink() {
    if (!made_) return;
    if (!unix_) {
      ::RemoveDirectoryW(link_.c_str());
      return;
    }
    RunUnixUntil(L"Z:\\bin\\rm \"" + UnixName(link_) + L"\"",
                 [&] { return ::GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; });
  }
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  bool Made() const { return made_; }

 private:
  bool MakeJunction(const std::wstring& target) {
    if (!::CreateDirectoryW(link_.c_str(), nullptr)) return false;
    // The target as the system's own name: \??\C:\...
    const std::wstring substitute = L"\\??\\" + target.substr(4);
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // The layout of REPARSE_DATA_BUFFER for a mount point.
    struct MountPointHeader {
      DWORD tag;
      WORD dataLength;
      WORD reserved;
      WORD substituteOffset;
      WORD substituteLength;
      WORD printOffset;
      WORD printLength;
    };
    std::vector<std::byte> buffer(sizeof(MountPointHeader) + nameBytes + 2 * sizeof(wchar_t));
    MountPointHeader header{};
    header.tag = IO_REPARSE_TAG_MOUNT_POINT;
    header.dataLength = static_cast<WORD>(buffer.size() - 8);
    header.substituteLength = nameBytes;
    header.printOffset = static_cast<WORD>(nameBytes + sizeof(wchar_t));
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memcpy(buffer.data() + sizeof header, substitute.data(), nameBytes);
    DWORD returned = 0;
    DWORD reason = ERROR_SUCCESS;
    {
      const platform::ScopedHandle folder(
          ::CreateFileW(link_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (folder.IsOpen() &&
          ::DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                            static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr)) {
        return true;
      }
      reason = ::GetLastError();
    }
    ::RemoveDirectoryW(link_.c_str());
    ::SetLastError(reason);
    return false;
  }

  bool MakeUnixLink(const std::wstring& target) {
    const std::wstring unixTarget = UnixName(target);
    const std::wstring unixLink = UnixName(link_);
    if (unixTarget.empty() || unixLink.empty()) return false;
    unix_ = true;
    return RunUnixUntil(L"Z:\\bin\\ln -s \"" + unixTarget + L"\" \"" + unixLink + L"\"",
                        [&] { return IsReparsePoint(link_); });
  }

  std::wstring link_;
  bool made_ = false;
  bool unix_ = false;
};

inline bool SetAttributes(const TempTree& tree, const std::string& relative, DWORD attributes) {
  return ::SetFileAttributesW(LongPathIn(tree, relative).c_str(), attributes) != 0;
}

}  // namespace corvane::testing
