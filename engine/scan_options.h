#pragma once

#include <string_view>

namespace corvane {

// The filters of a run. The five first apply to files only, never to folders.
struct ScanOptions {
  bool skipHidden = false;  // files with the hidden attribute
  bool skipSystem = false;  // files with the system attribute
  bool skipExe = false;     // .exe
  bool skipDll = false;     // .dll, .drv, .sys
  bool exeOnly = false;     // everything but .exe, .dll, .sys, .drv
  // Also files and folders whose names begin with a dot; the desktop's trash stays out.
  bool dotFiles = false;

  // The option boxes never let exeOnly stand with skipExe or skipDll.
  bool Conflicting() const { return exeOnly && (skipExe || skipDll); }
};

// Whether a file of this name passes the extension filters.
bool PassesExtensionFilters(const ScanOptions& options, std::string_view name);

}  // namespace corvane
