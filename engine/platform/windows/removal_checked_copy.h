#pragma once

// Reaching a copy that a scan met, for the calls that act on it. Every folder on its path is
// opened in turn without following a reparse point (junction, symbolic link, mount point) and
// held, without leave to rename or delete it, until the copy is done with; the copy itself is
// opened by handle and checked on that handle against the scan.

#include <windows.h>

#include <string>
#include <vector>

#include "engine/platform/deletion.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/windows/handle_facts.h"

namespace corvane::platform::removal {

// The folders of a copy, held open from the root down.
class HeldFolder {
 public:
  // Opens and checks every folder of `folder`, given as the scan met it.
  CopyCheck Open(const std::string& folder);

  // The folder's `\\?\` path, and that of a name in it.
  const std::wstring& Path() const { return path_; }
  std::wstring Child(const std::wstring& name) const;

 private:
  std::wstring path_;
  std::vector<ScopedHandle> held_;
};

// Opens `path` without following a reparse point, with the given access and sharing, and checks
// it against `expected`. `file` stays open only when the check passes.
CopyCheck OpenChecked(const std::wstring& path, DWORD access, DWORD share,
                      const FileIdentity& expected, ScopedHandle& file);

// A copy that a scan met: its folders held and, once checked, the copy open by handle.
struct CheckedCopy {
  HeldFolder folder;
  std::wstring path;  // the copy's own `\\?\` path
  ScopedHandle file;
  std::wstring asideName;  // its private name while it is set aside

  // Where the copy stands now: its private name while set aside, else its own.
  std::wstring Current() const { return asideName.empty() ? path : folder.Child(asideName); }
};

CopyCheck OpenCheckedCopy(const std::string& folder, const std::string& name,
                          const FileIdentity& expected, DWORD access, DWORD share,
                          CheckedCopy& copy);

// A `\\?\` path in the form the shell parses, which lacks that prefix.
std::wstring ShellPathOf(const std::wstring& path);

}  // namespace corvane::platform::removal
