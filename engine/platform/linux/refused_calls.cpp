/*
 * Keeps a process-wide table, guarded by one mutex, of the calls each device's file system
 * refused, stored as Refused bits per device. NoteRefused merges bits into an existing entry or
 * adds a new one, and IsRefused tests a bit. FlagsRefused and LinksRefused tell which errno values
 * count as a refusal.
 */
#include "engine/platform/linux/refused_calls.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane::platform {
namespace {

struct Known {
  std::mutex lock;
  std::vector<std::pair<std::uint64_t, unsigned>> devices;  // few: one per file system met
};

Known& Memory() {
  // A function-local static is built once, on first use, even when threads race.
  static Known known;
  return known;
}

}  // namespace

bool IsRefused(std::uint64_t device, Refused what) {
  Known& known = Memory();
  const std::lock_guard guard(known.lock);
  return std::any_of(known.devices.begin(), known.devices.end(), [&](const auto& entry) {
    return entry.first == device && (entry.second & static_cast<unsigned>(what)) != 0;
  });
}

void NoteRefused(std::uint64_t device, Refused what) {
  Known& known = Memory();
  const std::lock_guard guard(known.lock);
  for (auto& entry : known.devices) {
    if (entry.first == device) {
      // For example, noting Links (2) and then RenameFlags (1) for one device leaves 3, so both
      // tests answer true.
      entry.second |= static_cast<unsigned>(what);
      return;
    }
  }
  known.devices.emplace_back(device, static_cast<unsigned>(what));
}

bool FlagsRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

bool LinksRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace corvane::platform
