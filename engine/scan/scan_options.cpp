/*
 * Decides by extension alone, without regard to case, whether a file passes the exe and library
 * filters.
 */
#include "engine/scan/scan_options.h"

#include "engine/scan/name_rules.h"

namespace corvane {

bool PassesExtensionFilters(const ScanOptions& options, std::string_view name) {
  // With no filter set, every name passes without its extension being looked at.
  if (!options.skipExe && !options.skipDll && !options.exeOnly) {
    return true;
  }
  const std::string_view extension = ExtensionOf(name);
  const bool exe = EqualsLowerAscii(extension, ".exe");
  const bool library = EqualsLowerAscii(extension, ".dll") || EqualsLowerAscii(extension, ".drv") ||
                       EqualsLowerAscii(extension, ".sys");
  if (options.skipExe && exe) return false;
  if (options.skipDll && library) return false;
  // A name with no dot has an empty extension, so under exeOnly it fails.
  if (options.exeOnly && !exe && !library) return false;
  return true;
}

}  // namespace corvane
