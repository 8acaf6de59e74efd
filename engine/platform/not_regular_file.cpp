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

}  // namespace corvane::platform
