/*
 * Keeps, per device number, whether its file system can share blocks. One list holds the devices
 * known to share, and another holds a record for each device that cannot, with a count of its
 * copies left. Ask answers from these lists and only probes a device that neither list holds.
 * NoteCannot moves a device from the first list to the second.
 */
#include "engine/cleanup/sharing_support.h"

#include <algorithm>

namespace corvane {

SharingSupport::Known SharingSupport::Ask(const platform::ScannedCopy& copy,
                                          const platform::ScannedCopy& kept,
                                          platform::OpenFolders& open,
                                          platform::ShareResult& failed) {
  // The kept copy's device is the key; the contract has both copies on that one device.
  const std::uint64_t device = kept.identity.device;
  if (Refusing(device) != nullptr) return Known::Cannot;
  if (std::find(can_.begin(), can_.end(), device) != can_.end()) return Known::Can;
  failed = platform::ProbeBlockSharing(copy, kept, &open);
  switch (failed.outcome) {
    case platform::ShareOutcome::Shared:
      can_.push_back(device);
      return Known::Can;
    case platform::ShareOutcome::NotSupported:
      NoteCannot(kept, failed.error);
      return Known::Cannot;
    default:
      return Known::NotYet;
  }
}

void SharingSupport::NoteCannot(const platform::ScannedCopy& kept, std::error_code error) {
  const std::uint64_t device = kept.identity.device;
  if (Refusing(device) != nullptr) return;
  // A device that a probe let by may still refuse a real request. Taking it out of can_ stops Ask
  // answering Can for it, and its count starts at zero for CountLeft to raise.
  std::erase(can_, device);
  cannot_.push_back({device, kept.folder, 0, error});
}

void SharingSupport::CountLeft(std::uint64_t device) {
  if (FileSystemCannotShare* refusing = Refusing(device)) ++refusing->copies;
}

FileSystemCannotShare* SharingSupport::Refusing(std::uint64_t device) {
  const auto found = std::find_if(cannot_.begin(), cannot_.end(),
                                  [&](const auto& entry) { return entry.device == device; });
  return found != cannot_.end() ? &*found : nullptr;
}

}  // namespace corvane
