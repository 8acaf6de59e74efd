/*
 * Turns the parsed mount list into the rows of drives offered to the user, in mount-list order. A
 * mount gets a row when its type marks it as a disk, a network share or a user file system, or
 * when it is the root. It must also have no later mount at the same point lying over it. Finally,
 * no earlier row of the same device may already show a folder that holds its root. The label comes
 * from the first label link that matches. ListVolumes reads the mount list and the label folder
 * named in VolumeSources.
 */
#include "engine/platform/linux/volumes.h"

#include <algorithm>
#include <optional>
#include <span>

namespace corvane::platform {
namespace {

// Kernel file systems that hold no one's files, and memory or layered ones that are not disks.
constexpr std::string_view kPseudoTypes[] = {
    "proc",   "sysfs",     "cgroup",    "cgroup2", "devpts",      "devtmpfs", "tmpfs",
    "ramfs",  "mqueue",    "tracefs",   "debugfs", "securityfs",  "pstore",   "bpf",
    "autofs", "hugetlbfs", "configfs",  "fusectl", "binfmt_misc", "efivarfs", "rpc_pipefs",
    "nfsd",   "nsfs",      "selinuxfs", "overlay", "devfs",       "rootfs",
};

// Read-only images of installed software.
constexpr std::string_view kImageTypes[] = {"squashfs"};

constexpr std::string_view kNetworkTypes[] = {
    "nfs", "nfs4",      "cifs",     "smb3",   "smbfs", "ncpfs",  "afs",   "ceph",
    "9p",  "glusterfs", "virtiofs", "vboxsf", "davfs", "lustre", "drvfs",
};

// File systems in user space that serve the desktop or the container, not a person's files.
constexpr std::string_view kServiceFuseTypes[] = {
    "fuse.gvfsd-fuse",
    "fuse.portal",
    "fuse.lxcfs",
    "fuse.snapfuse",
};

bool IsOneOf(std::string_view type, std::span<const std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsFuse(std::string_view type) {
  return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
}

bool IsOffered(const MountEntry& mount) {
  // The root is offered whatever its type, even overlay or tmpfs.
  if (mount.mountPoint == "/") return true;
  const std::string_view type = mount.type;
  if (IsOneOf(type, kPseudoTypes) || IsOneOf(type, kImageTypes)) return false;
  if (IsOneOf(type, kNetworkTypes)) return true;
  if (IsFuse(type)) return !IsOneOf(type, kServiceFuseTypes);
  // Anything else counts only when its source is a device node; zfs is let in by its type alone,
  // whatever its source.
  return mount.source.starts_with("/dev/") || type == "zfs";
}

// A later mount at the same point lies over this one and hides it.
bool IsHidden(const std::vector<MountEntry>& mounts, std::size_t index) {
  // Only later entries are looked at: the last mount at a point is the one that shows. If /mnt
  // appears twice, the first entry gets no row.
  return std::any_of(
      mounts.begin() + static_cast<std::ptrdiff_t>(index) + 1, mounts.end(),
      [&](const MountEntry& later) { return later.mountPoint == mounts[index].mountPoint; });
}

bool IsWithin(std::string_view folder, std::string_view ancestor) {
  // "/" holds every folder, and a prefix must end at a slash: "/data/x" is within "/data", but
  // "/dat" does not hold "/data".
  if (ancestor == "/" || folder == ancestor) return true;
  return folder.size() > ancestor.size() && folder.starts_with(ancestor) &&
         folder[ancestor.size()] == '/';
}

// Whether a mount shows nothing that an earlier offered mount of the same device does not.
bool IsShownAlready(const std::vector<const MountEntry*>& offered, const MountEntry& mount) {
  return std::any_of(offered.begin(), offered.end(), [&](const MountEntry* earlier) {
    // Same device number, and this mount's root lies inside the earlier one's. For example, a bind
    // of /home/u from a device already offered with root "/" shows nothing new.
    return earlier->major == mount.major && earlier->minor == mount.minor &&
           IsWithin(mount.root, earlier->root);
  });
}

std::string LabelOf(const MountEntry& mount, const std::vector<LabelLink>& labels) {
  for (const LabelLink& link : labels) {
    // 0:0 is taken for no number, so such a link matches only by its target path.
    const bool sameNumber = (link.major != 0 || link.minor != 0) && link.major == mount.major &&
                            link.minor == mount.minor;
    if (sameNumber || link.target == mount.source) {
      // The first link that matches wins; no mount gets more than one label.
      return DecodeLabelName(link.name);
    }
  }
  return {};
}

}  // namespace

std::vector<MountedVolume> MakeDriveRows(const std::vector<MountEntry>& mounts,
                                         const std::vector<LabelLink>& labels) {
  std::vector<MountedVolume> rows;
  std::vector<const MountEntry*> offered;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& mount = mounts[i];
    if (!IsOffered(mount) || IsHidden(mounts, i)) continue;
    // The root is never dropped as shown already, so it keeps its row even after an earlier row of
    // the same device.
    if (mount.mountPoint != "/" && IsShownAlready(offered, mount)) continue;
    offered.push_back(&mount);
    rows.push_back({mount.mountPoint, LabelOf(mount, labels), mount.type});
  }
  return rows;
}

std::vector<MountedVolume> ListVolumes(const VolumeSources& sources) {
  const std::optional<std::string> mountList = ReadMountList(sources.mountList);
  if (!mountList) {
    // A mount list that cannot be read gives no rows, not an error.
    return {};
  }
  return MakeDriveRows(ParseMountList(*mountList), ReadLabelLinks(sources.labelFolder));
}

std::vector<MountedVolume> ListVolumes() { return ListVolumes(VolumeSources{}); }

}  // namespace corvane::platform
