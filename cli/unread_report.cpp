/*
 * Reports on standard error what could not be read: each kept example with its reason, how many
 * more there were, then one summary line naming folders and files.
 */
#include "cli/unread_report.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace corvane::cli {
namespace {

std::string Counted(std::int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string UnreadLine(const UnreadSummary& unread) {
  std::string what;
  if (unread.folders > 0) what = Counted(unread.folders, "folder", "folders");
  // Joined only when both counts are nonzero: 3 folders and 2 files give "3 folders and 2 files",
  // while 0 folders and 1 file give "1 file".
  if (unread.folders > 0 && unread.files > 0) what += " and ";
  if (unread.files > 0) what += Counted(unread.files, "file", "files");
  return "Could not read " + what + "; their copies may be missing from the groups.";
}

}  // namespace

void PrintUnread(const UnreadSummary& unread) {
  if (!unread.Any()) return;
  for (const UnreadItem& item : unread.examples) {
    std::fputs("corvane-scan: ", stderr);
    std::fwrite(item.path.data(), 1, item.path.size(), stderr);
    std::fprintf(stderr, ": %s\n", item.Why().c_str());
  }
  if (unread.NotShown() > 0) {
    std::fprintf(stderr, "corvane-scan: %d more could not be read\n", unread.NotShown());
  }
  std::fprintf(stderr, "%s\n", UnreadLine(unread).c_str());
}

}  // namespace corvane::cli
