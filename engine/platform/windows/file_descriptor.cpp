#include "engine/platform/file_descriptor.h"

#include <io.h>

#include <cerrno>

namespace corvane::platform {

// The number stands for a system handle (from _open_osfhandle); closing it closes the handle.
void FileDescriptor::Close() {
  if (descriptor_ >= 0) {
    const int savedErrno = errno;
    ::_close(Release());
    errno = savedErrno;
  }
}

}  // namespace corvane::platform
