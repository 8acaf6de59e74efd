/*
 * Decides whether a file name passes the exe and library filters, by comparing its extension with
 * .exe and with the library extensions .dll, .drv and .sys.
 */
#include "engine/scan_options.h"

#include "engine/name_rules.h"

namespace corvane {

bool PassesExtensionFilters(const TScanOptions& options, std::string_view name) {
  if (!options.SkipExe && !options.SkipDll && !options.ExeOnly) {
    return true;
  }
  const std::string_view extension = ExtensionOf(name);
  const bool exe = EqualsLowerAscii(extension, ".exe");
  const bool library = EqualsLowerAscii(extension, ".dll") ||
                       EqualsLowerAscii(extension, ".drv") ||
                       EqualsLowerAscii(extension, ".sys");
  if (options.SkipExe && exe) return false;
  if (options.SkipDll && library) return false;
  // With only ExeOnly set, "a.txt" is refused while "b.exe" and "c.sys" pass.
  if (options.ExeOnly && !exe && !library) return false;
  return true;
}

}  // namespace corvane
