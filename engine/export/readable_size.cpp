/*
 * Formats byte counts either in decimal units with one decimal place or exactly, with thousands
 * separators. ReadableSize picks the unit under which the count is below 1000, then rounds to
 * tenths in integer arithmetic. The two combined forms fall back to the exact count below 1000
 * bytes.
 */
#include "engine/export/readable_size.h"

#include <array>
#include <string_view>

namespace corvane {
namespace {

constexpr std::uint64_t kKilo = 1000;
constexpr std::array<std::string_view, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};

std::string Grouped(std::uint64_t count) {
  std::string digits = std::to_string(count);
  // Commas go in from the right every three digits: 776497230 becomes "776,497,230".
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// The size in tenths of `unit`, rounded half up; in whole numbers, as a double would drop the
// last bytes of the largest sizes.
std::uint64_t Tenths(std::uint64_t bytes, std::uint64_t unit) {
  // For 1,550 bytes in kB: 1*10 + (550*10 + 500)/1000 = 10 + 6 = 16 tenths, shown as "1.6 kB".
  return bytes / unit * 10 + ((bytes % unit) * 10 + unit / 2) / unit;
}

}  // namespace

std::string ExactBytes(std::int64_t bytes) {
  if (bytes == 1) return "1 byte";
  // Negating in unsigned arithmetic gives the magnitude even for the most negative int64, whose
  // signed negation would overflow.
  if (bytes < 0) return "-" + Grouped(0 - static_cast<std::uint64_t>(bytes)) + " bytes";
  return Grouped(static_cast<std::uint64_t>(bytes)) + " bytes";
}

std::string ReadableSize(std::int64_t bytes) {
  // Negative counts also take this branch and come out exact, with a minus sign.
  if (bytes < static_cast<std::int64_t>(kKilo)) return ExactBytes(bytes);
  const auto count = static_cast<std::uint64_t>(bytes);
  std::size_t unitIndex = 0;
  std::uint64_t unit = kKilo;
  // The climb stops at EB, the last unit, however large the count.
  while (unitIndex + 1 < kUnits.size() && count / unit >= kKilo) {
    unit *= kKilo;
    ++unitIndex;
  }
  std::uint64_t tenths = Tenths(count, unit);
  // 999.96 kB reads as 1.0 MB, not as 1000.0 kB.
  if (tenths >= kKilo * 10 && unitIndex + 1 < kUnits.size()) {
    unit *= kKilo;
    ++unitIndex;
    // For 999,960 bytes the kB tenths come to 10000, so MB is used: (9,999,600 +
    // 500,000)/1,000,000 = 10 tenths, "1.0 MB".
    tenths = Tenths(count, unit);
  }
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
         std::string(kUnits[unitIndex]);
}

std::string ReadableSizeWithBytes(std::int64_t bytes) {
  if (bytes < static_cast<std::int64_t>(kKilo)) return ExactBytes(bytes);
  return ReadableSize(bytes) + " (" + ExactBytes(bytes) + ")";
}

std::string ReadableSizeAndBytes(std::int64_t bytes) {
  if (bytes < static_cast<std::int64_t>(kKilo)) return ExactBytes(bytes);
  return ReadableSize(bytes) + ", " + ExactBytes(bytes);
}

}  // namespace corvane
