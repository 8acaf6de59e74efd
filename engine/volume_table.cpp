/*
 * Turns the system's mount list into the rows of volumes offered for scanning. ParseMountList
 * splits the text into lines and fields, decodes the list's octal escapes, and skips lines it
 * cannot read. MakeDriveRows keeps, in list order, the mounts that pass the type rules, that no
 * later mount at the same point covers, and that show nothing of a device already offered, and it
 * labels each row from the label links. GetDrives connects these steps to the platform readers,
 * and DriveLine and DriveScanRoot format a row.
 */
#include "engine/volume_table.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>

#include "engine/scan_engine.h"

namespace corvane {
namespace {

// Kernel file systems that hold no one's files, and memory or layered ones that are not disks.
constexpr std::string_view kPseudoTypes[] = {
    "proc",    "sysfs",    "cgroup",     "cgroup2",    "devpts",      "devtmpfs", "tmpfs",
    "ramfs",   "mqueue",   "tracefs",    "debugfs",    "securityfs",  "pstore",   "bpf",
    "autofs",  "hugetlbfs", "configfs",  "fusectl",    "binfmt_misc", "efivarfs", "rpc_pipefs",
    "nfsd",    "nsfs",     "selinuxfs",  "overlay",    "devfs",       "rootfs",
};

// Read-only images of installed software.
constexpr std::string_view kImageTypes[] = {"squashfs"};

// Network shares are offered by their type, since their source is not a path under /dev/.
constexpr std::string_view kNetworkTypes[] = {
    "nfs", "nfs4",      "cifs",     "smb3",   "smbfs", "ncpfs",  "afs",   "ceph",
    "9p",  "glusterfs", "virtiofs", "vboxsf", "davfs", "lustre", "drvfs",
};

// File systems in user space that serve the desktop or the container, not a person's files.
constexpr std::string_view kServiceFuseTypes[] = {
    "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse",
};

bool IsOneOf(std::string_view type, std::span<const std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsFuse(std::string_view type) {
  // Matches the plain fuse and fuseblk types and every fuse.<name> subtype.
  return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
}

bool IsOffered(const MountEntry& mount) {
  // The root file system is offered before any type rule is applied, so it gets a row even when
  // its type is a pseudo or image type.
  if (mount.mountPoint == "/") return true;
  const std::string_view type = mount.type;
  if (IsOneOf(type, kPseudoTypes) || IsOneOf(type, kImageTypes)) return false;
  if (IsOneOf(type, kNetworkTypes)) return true;
  if (IsFuse(type)) return !IsOneOf(type, kServiceFuseTypes);
  // Any other mount needs a source under /dev/, such as a disk partition or a removable medium;
  // zfs is let through by its type alone.
  return mount.source.starts_with("/dev/") || type == "zfs";
}

// A later mount at the same point lies over this one and hides it.
bool IsHidden(const std::vector<MountEntry>& mounts, std::size_t index) {
  // Only later entries are compared, so of several mounts at one point only the last one in the
  // list is kept.
  return std::any_of(mounts.begin() + static_cast<std::ptrdiff_t>(index) + 1, mounts.end(),
                     [&](const MountEntry& later) {
                       return later.mountPoint == mounts[index].mountPoint;
                     });
}

bool IsWithin(std::string_view folder, std::string_view ancestor) {
  // Every folder is within "/", and a folder is within itself. Otherwise the character after the
  // prefix must be a slash, so /home/ab is not within /home/a.
  if (ancestor == "/" || folder == ancestor) return true;
  return folder.size() > ancestor.size() && folder.starts_with(ancestor) &&
         folder[ancestor.size()] == '/';
}

// Whether a mount shows nothing that an earlier offered mount of the same device does not.
bool IsShownAlready(const std::vector<const MountEntry*>& offered, const MountEntry& mount) {
  // A mount is shown already when an earlier offered mount has the same device numbers and a root
  // at or above this mount's root. For example, a bind mount showing /data/photos of a device
  // already offered with root / adds nothing.
  return std::any_of(offered.begin(), offered.end(), [&](const MountEntry* earlier) {
    return earlier->major == mount.major && earlier->minor == mount.minor &&
           IsWithin(mount.root, earlier->root);
  });
}

std::string LabelOf(const MountEntry& mount, const std::vector<platform::LabelLink>& labels) {
  for (const platform::LabelLink& link : labels) {
    // Device numbers of 0:0 never match, so a link without numbers is compared by its target path
    // alone.
    const bool sameNumber = (link.major != 0 || link.minor != 0) && link.major == mount.major &&
                            link.minor == mount.minor;
    if (sameNumber || link.target == mount.source) {
      // The first link that matches gives the label, and later matches are ignored.
      return DecodeLabelName(link.name);
    }
  }
  return {};
}

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mount list writes a blank, a tab, a line break and a backslash as \040, \011, \012, \134.
std::string DecodeOctalEscapes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Decoding needs three more characters after the backslash. A backslash nearer the end is
    // copied as it is.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const int a = OctalDigit(text[i + 1]);
      const int b = OctalDigit(text[i + 2]);
      const int c = OctalDigit(text[i + 3]);
      // The first digit is limited to 0 through 3 so that the value fits in a byte. For example,
      // \040 gives 0*64 + 4*8 + 0 = 32, while \400 would be 256 and is copied undecoded.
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

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0; start < line.size();) {
    // find gives npos past the last blank, and the min clamps it to the line's size.
    const std::size_t end = std::min(line.find(' ', start), line.size());
    // Runs of blanks produce no empty fields.
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

bool ParseNumber(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume the whole text, so a text like "8x" fails, and so does an empty text.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// mountinfo: id parent major:minor root mount-point options [optional fields...] - type source
// super-options
std::optional<MountEntry> ParseMountLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  // mountinfo has six fixed fields before any optional ones. The separator therefore cannot come
  // before index 6, and at least the type and the source must follow it.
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
  // The type and the source are read relative to the separator, because the number of optional
  // fields before it varies.
  mount.type = DecodeOctalEscapes(*(separator + 1));
  mount.source = DecodeOctalEscapes(*(separator + 2));
  // A mount point that does not start with a slash makes the whole line unreadable.
  if (!mount.mountPoint.starts_with('/')) {
    return std::nullopt;
  }
  return mount;
}

}  // namespace

std::vector<MountEntry> ParseMountList(std::string_view text) {
  std::vector<MountEntry> mounts;
  for (std::size_t start = 0; start < text.size();) {
    // The final line needs no trailing newline, and an empty line yields no fields, so it is
    // dropped.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (std::optional<MountEntry> mount = ParseMountLine(text.substr(start, end - start))) {
      mounts.push_back(std::move(*mount));
    }
    start = end + 1;
  }
  return mounts;
}

std::string DecodeLabelName(std::string_view name) {
  std::string decoded;
  decoded.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only the \xHH form is decoded, as \x20 gives 2*16 + 0 = 32; any other backslash is copied as
    // it is.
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

std::vector<Volume> MakeDriveRows(const std::vector<MountEntry>& mounts,
                                     const std::vector<platform::LabelLink>& labels) {
  std::vector<Volume> rows;
  std::vector<const MountEntry*> offered;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& mount = mounts[i];
    if (!IsOffered(mount) || IsHidden(mounts, i)) continue;
    // The root mount skips the device test, so it always gets a row. Other mounts are compared
    // only with the mounts offered before them.
    if (mount.mountPoint != "/" && IsShownAlready(offered, mount)) continue;
    offered.push_back(&mount);
    rows.push_back({mount.mountPoint, LabelOf(mount, labels), mount.type});
  }
  return rows;
}

std::int32_t GetDrives(std::vector<Volume>& Drives, const VolumeSources& sources) {
  // The table is cleared first, so an unreadable mount list leaves it empty instead of holding the
  // previous rows.
  Drives.clear();
  const std::optional<std::string> mountList = platform::ReadMountList(sources.mountList);
  if (mountList) {
    Drives = MakeDriveRows(ParseMountList(*mountList),
                           platform::ReadLabelLinks(sources.labelFolder));
  }
  return static_cast<std::int32_t>(Drives.size());
}

// A volume without a label gives a line that starts with a blank, as " (/)".
std::string DriveLine(const Volume& row) { return row.label + " (" + row.mountPoint + ")"; }

std::string DriveScanRoot(const Volume& row) { return ScanRootOf(row.mountPoint); }

}  // namespace corvane
