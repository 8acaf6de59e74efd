/*
 * Writes a string to a descriptor in a loop until every byte is out, picking up where each partial
 * write stopped.
 */
#include "engine/platform/linux/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace corvane::platform {

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
    // A signal that came before any byte was written just repeats the same call.
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes makes no progress, so it ends the loop as a failure too.
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace corvane::platform
