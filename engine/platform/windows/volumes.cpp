#include "engine/platform/volumes.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "engine/platform/windows/wide_text.h"

namespace corvane::platform {
namespace {

constexpr DWORD kRootListLength = 513;
constexpr DWORD kNameLength = 256;

// The text of a buffer up to its first NUL, never past its end.
std::string TextOf(const wchar_t* buffer, std::size_t size) {
  return ToWtf8(std::wstring_view(buffer, std::wstring_view(buffer, size).find(L'\0')));
}

}  // namespace

// Every root the system lists whose volume information can be read, in the system's order of
// drive letters; the root as listed ("C:\"), its label and its file system's name.
std::vector<MountedVolume> ListVolumes() {
  std::array<wchar_t, kRootListLength> roots{};
  DWORD listed = ::GetLogicalDriveStringsW(kRootListLength, roots.data());
  // More than fits is reported as the length needed: then only what was written is read.
  if (listed > kRootListLength - 1) listed = 0;
  std::vector<MountedVolume> volumes;
  std::wstring root;
  for (DWORD i = 0; i < listed; ++i) {
    if (roots[i] != L'\0') {
      root += roots[i];
      continue;
    }
    std::array<wchar_t, kNameLength> label{};
    std::array<wchar_t, kNameLength> fileSystem{};
    DWORD serial = 0;
    DWORD longestName = 0;
    DWORD flags = 0;
    if (::GetVolumeInformationW(root.c_str(), label.data(), kNameLength, &serial, &longestName,
                                &flags, fileSystem.data(), kNameLength)) {
      volumes.push_back({ToWtf8(root), TextOf(label.data(), label.size()),
                         TextOf(fileSystem.data(), fileSystem.size())});
    }
    root.clear();
  }
  return volumes;
}

}  // namespace corvane::platform
