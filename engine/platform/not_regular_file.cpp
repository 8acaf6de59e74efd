#include <string>
#include <system_error>

#include "engine/platform/read_only_file.h"

namespace corvane::platform {
namespace {

// The one failure of our own: the name leads to something other than a regular file.
class NotRegularFileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "corvane.file"; }
  std::string message(int) const override { return "Not a regular file"; }
};

}  // namespace

std::error_code NotRegularFile() {
  static const NotRegularFileCategory category;
  return {1, category};
}

bool IsChangedNotRefused(std::error_code error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error == std::errc::is_a_directory || error == std::errc::too_many_symbolic_link_levels ||
         error == NotRegularFile();
}

}  // namespace corvane::platform
