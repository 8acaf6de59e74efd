#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include "engine/scan/unread_items.h"
#include "engine/store/scanned_folders.h"

namespace corvane {

struct ScanProgress {
  std::int32_t filesScanned = 0;
  std::int32_t filesFound = 0;
};

// How a run talks to whoever drives it. Every hook is optional and is called on the thread that
// runs the scan.
struct ScanHooks {
  // The two counters: when the run starts, at most once per 500 ms during the walk, and once
  // with the final values.
  std::function<void(const ScanProgress&)> showProgress;
  // A root that could not be listed; the run goes on with the next one. Both kinds of folder are
  // also counted in the run's record of what it could not read.
  std::function<void(const std::string& root, std::error_code reason)> rootFailed;
  // A folder below a root that could not be opened or listed to its end; the walk goes on
  // without what it holds.
  std::function<void(const std::string& folder, std::error_code reason)> folderFailed;
  // The millisecond tick count; the system's when empty.
  std::function<std::uint32_t()> tickCount;
};

// The flags and counters of a run. Stop may be requested from any thread.
struct ScanState {
  std::atomic<bool> scanning{false};
  std::atomic<bool> stopRequested{false};
  std::atomic<std::int32_t> filesScanned{0};
  std::atomic<std::int64_t> bytesRead{0};
  std::atomic<std::int64_t> filesRead{0};
  std::atomic<std::int64_t> printsReused{0};
  UnreadItems unread;
  ScannedFolders folders;
  std::uint32_t lastProgress = 0;
};

}  // namespace corvane
