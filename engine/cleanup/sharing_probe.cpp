/*
 * Builds a narrowed copy of a clean-up plan. It keeps only groups that still fit the index and
 * only going copies not known to be unable to share with their kept copy. Excluded copies are
 * counted per device, and the totals come back in cannotShare.
 */
#include "engine/cleanup/sharing_probe.h"

#include "engine/platform/open_folders.h"

namespace corvane {
SharingProbe ProbeSharing(const DuplicateIndex& groups, const CleanupPlan& plan) {
  SharingProbe probe;
  SharingSupport support;
  platform::OpenFolders open;
  for (const GroupPlan& entry : plan.groups) {
    if (!FitsIndex(entry, groups)) continue;
    const DuplicateGroup& group = groups[entry.group];
    const platform::ScannedCopy kept = group.Scanned(entry.kept);
    GroupPlan sharing{entry.group, entry.kept, {}};
    for (const std::size_t going : entry.going) {
      const platform::ScannedCopy copy = group.Scanned(going);
      platform::ShareResult failed;
      // Only copies on the kept copy's device are asked; any other copy stays in the plan unasked.
      if (copy.identity.device == kept.identity.device &&
          support.Ask(copy, kept, open, failed) == SharingSupport::Known::Cannot) {
        support.CountLeft(kept.identity.device);
        continue;
      }
      sharing.going.push_back(going);
    }
    // A group with every copy left out is left out of the probe's plan.
    if (!sharing.going.empty()) probe.plan.groups.push_back(std::move(sharing));
  }
  probe.cannotShare = support.CannotShare();
  return probe;
}

}  // namespace corvane
