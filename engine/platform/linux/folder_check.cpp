/*
 * Turns a folder path given by the user into a usable one. ResolveFolder resolves it with realpath
 * and then requires a folder that opens for listing. PathWithoutLinks keeps the path as written
 * unless a link on it blocks opening without links, and only then swaps in the resolved path.
 */
#include "engine/platform/folder_check.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "engine/platform/file_descriptor.h"
#include "engine/platform/linux/open_path.h"
#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

// An empty path is refused before realpath; the returned buffer is freed by the unique_ptr.
std::string RealFolderPath(const std::string& path, std::error_code& error) {
  error.clear();
  if (path.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) {
    error = LastError();
    return {};
  }
  return real.get();
}

std::string ResolveFolder(const std::string& path, std::error_code& error) {
  std::string real = RealFolderPath(path, error);
  if (error) return {};
  struct stat status {};
  if (::stat(real.c_str(), &status) != 0) {
    error = LastError();
    return {};
  }
  if (!S_ISDIR(status.st_mode)) {
    error = std::make_error_code(std::errc::not_a_directory);
    return {};
  }
  // Readable means listable: the walk will open it the same way.
  const FileDescriptor listing(sys::Open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.IsOpen()) {
    error = LastError();
    return {};
  }
  return real;
}

std::string PathWithoutLinks(const std::string& path) {
  // Only ELOOP or ENOTDIR from the link-free open lead on to resolving; success or any other
  // failure keeps the path as given.
  if (OpenFolderWithoutLinks(path).IsOpen() || (errno != ELOOP && errno != ENOTDIR)) return path;
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  struct stat status {};
  // Not a folder at all: the walk says so, of the path as written.
  if (!real || ::stat(real.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return path;
  return real.get();
}

}  // namespace corvane::platform
