/*
 * Closing leaves errno as it was, so a caller can still report the earlier failure.
 */
#include "engine/platform/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace corvane::platform {

void FileDescriptor::Close() {
  if (descriptor_ >= 0) {
    const int savedErrno = errno;
    ::close(Release());
    errno = savedErrno;
  }
}

}  // namespace corvane::platform
