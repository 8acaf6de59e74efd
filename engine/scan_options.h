#pragma once

#include <string_view>

namespace corvane {

// The five filters of a run; each applies to files only, never to folders.
struct TScanOptions {
  bool SkipHidden = false;  // files with the hidden attribute
  bool SkipSystem = false;  // files with the system attribute
  bool SkipExe = false;     // .exe
  bool SkipDll = false;     // .dll, .drv, .sys
  bool ExeOnly = false;     // everything but .exe, .dll, .sys, .drv

  // The option boxes never let ExeOnly stand with SkipExe or SkipDll.
  bool Conflicting() const { return ExeOnly && (SkipExe || SkipDll); }
};

// Whether a file of this name passes the extension filters.
bool PassesExtensionFilters(const TScanOptions& options, std::string_view name);

}  // namespace corvane
