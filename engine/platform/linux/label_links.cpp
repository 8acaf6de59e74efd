/*
 * Lists the symbolic links of a label folder and decodes the \xHH escapes in their names. For each
 * entry, ReadLabelLinks gets the link text from ReadLink and turns it into a path with
 * ResolveTarget. When the link leads to a block device, it also records the device's major and
 * minor numbers. DecodeLabelName works apart from the listing, so callers apply it to a
 * LabelLink's name themselves.
 */
#include "engine/platform/linux/label_links.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace corvane::platform {
namespace {

struct DirCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

std::optional<std::string> ReadLink(const std::string& path) {
  // readlink writes no terminator. A result that fills all PATH_MAX bytes may have been cut short,
  // so it is refused, as is any entry that is not a link.
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// Where the link leads: the real path when the target exists, else the target read from the
// label folder.
std::string ResolveTarget(const std::string& folder, const std::string& link,
                          const std::string& target) {
  // realpath follows every link and fails when the target is missing. Its result is allocated with
  // malloc, so the unique_ptr frees it.
  std::unique_ptr<char, decltype(&::free)> real(::realpath(link.c_str(), nullptr), &::free);
  if (real) {
    return real.get();
  }
  // For example, link text "../../sdb1" in folder "/dev/disk/by-label" joins to
  // "/dev/disk/by-label/../../sdb1", which normalizes lexically to "/dev/sdb1".
  const std::filesystem::path written(target);
  return (written.is_absolute() ? written : std::filesystem::path(folder) / written)
      .lexically_normal()
      .string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<LabelLink> ReadLabelLinks(const std::string& folder) {
  std::vector<LabelLink> links;
  // DirCloser closes the stream on every return, including the early one below.
  const std::unique_ptr<DIR, DirCloser> stream(::opendir(folder.c_str()));
  if (!stream) {
    return links;
  }
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string link = folder;
    link += '/';
    link += name;
    const std::optional<std::string> target = ReadLink(link);
    // Entries that are not links, or whose text is too long, are skipped.
    if (!target) continue;
    LabelLink found{name, ResolveTarget(folder, link, *target), 0, 0};
    struct stat facts {};
    // stat follows the link, so a dangling link or a target that is not a block device keeps 0:0.
    if (::stat(link.c_str(), &facts) == 0 && S_ISBLK(facts.st_mode)) {
      found.major = ::major(facts.st_rdev);
      found.minor = ::minor(facts.st_rdev);
    }
    links.push_back(std::move(found));
  }
  return links;
}

std::string DecodeLabelName(std::string_view name) {
  std::string decoded;
  decoded.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The check i + 3 < size makes sure both digits exist. For example, "My\x20Disk" becomes "My
    // Disk", while "\xZZ" or a trailing "\x2" is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      const int high = HexDigit(name[i + 2]);
      const int low = HexDigit(name[i + 3]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    decoded.push_back(name[i]);
  }
  return decoded;
}

}  // namespace corvane::platform
