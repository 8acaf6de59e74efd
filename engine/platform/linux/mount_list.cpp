/*
 * Reads a mountinfo-style mount list whole and turns it into MountEntry values in line order.
 * ParseMountLine splits each line on blanks and finds the "-" separator. It then parses
 * major:minor and decodes octal escapes in the root, mount point, type and source. Lines failing
 * any check are dropped, and ReadMountList only loads the text for ParseMountList.
 */
#include "engine/platform/linux/mount_list.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/platform/path.h"

namespace corvane::platform {
namespace {

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// The mount list writes a blank, a tab, a line break and a backslash as \040, \011, \012, \134.
std::string DecodeOctalEscapes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const int a = OctalDigit(text[i + 1]);
      const int b = OctalDigit(text[i + 2]);
      const int c = OctalDigit(text[i + 3]);
      // The first digit is limited to 0–3 so the value fits in a byte, at most \377 = 255. For
      // example, "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
      if (a >= 0 && a <= 3 && b >= 0 && c >= 0) {
        decoded.push_back(static_cast<char>(a * 64 + b * 8 + c));
        i += 3;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

bool ParseNumber(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit in 32 bits: "12a", "" and "4294967296" all fail.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// mountinfo: id parent major:minor root mount-point options [optional fields...] - type source
// super-options
std::optional<MountEntry> ParseMountLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitNonEmpty(line, ' ');
  // Fields 0–5 are fixed, so the separator can come no earlier than index 6. After it, the type
  // and the source must both follow.
  constexpr std::ptrdiff_t kFirstOptional = 6;
  const auto separator = std::find(fields.begin(), fields.end(), "-");
  if (separator == fields.end() || separator - fields.begin() < kFirstOptional ||
      fields.end() - separator < 3) {
    return std::nullopt;
  }
  MountEntry mount;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (colon == std::string_view::npos || !ParseNumber(device.substr(0, colon), mount.major) ||
      !ParseNumber(device.substr(colon + 1), mount.minor)) {
    return std::nullopt;
  }
  mount.root = DecodeOctalEscapes(fields[3]);
  mount.mountPoint = DecodeOctalEscapes(fields[4]);
  mount.type = DecodeOctalEscapes(*(separator + 1));
  mount.source = DecodeOctalEscapes(*(separator + 2));
  // A mount point must be absolute; anything else drops the line.
  if (!mount.mountPoint.starts_with('/')) {
    return std::nullopt;
  }
  return mount;
}

}  // namespace

std::optional<std::string> ReadMountList(const std::string& path) {
  // Binary mode leaves the bytes untouched; only a stream error after opening gives nothing.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    return std::nullopt;
  }
  return std::move(text).str();
}

std::vector<MountEntry> ParseMountList(std::string_view text) {
  std::vector<MountEntry> mounts;
  for (const std::string_view line : SplitNonEmpty(text, '\n')) {
    if (std::optional<MountEntry> mount = ParseMountLine(line)) {
      mounts.push_back(std::move(*mount));
    }
  }
  return mounts;
}

}  // namespace corvane::platform
