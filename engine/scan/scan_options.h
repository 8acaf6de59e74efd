#pragma once

#include <string_view>

#include "engine/pictures/picture_grouping.h"

namespace corvane {

// The filters of a run, the five first of which apply to files only, never to folders, and the
// rule that makes files copies.
struct ScanOptions {
  bool skipHidden = false;  // files with the hidden attribute
  bool skipSystem = false;  // files with the system attribute
  bool skipExe = false;     // .exe
  bool skipDll = false;     // .dll, .drv, .sys
  bool exeOnly = false;     // everything but .exe, .dll, .sys, .drv
  // Also files and folders whose names begin with a dot; the desktop's trash stays out.
  bool dotFiles = false;
  // Copies are files of the same size and bytes whatever their names, not only those of one name.
  bool anyName = false;
  // Empty files count in that rule too; all of them would be one group.
  bool includeEmpty = false;
  // Also group pictures that look alike, however their bytes differ, at this level; the search
  // for exact copies goes on beside it. Needs a picture decoder (see ScanEngine).
  bool similarPictures = false;
  Likeness likeness = Likeness::High;

  // The option boxes never let exeOnly stand with skipExe or skipDll.
  bool Conflicting() const { return exeOnly && (skipExe || skipDll); }
};

// Whether a file of this name passes the extension filters.
bool PassesExtensionFilters(const ScanOptions& options, std::string_view name);

}  // namespace corvane
