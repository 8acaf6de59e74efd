#pragma once

// corvane-scan's standard output, with the first failure to write to it kept: a full disk, a
// closed output or a reader that went away must not pass for a whole list.

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace corvane::cli {

class StandardOutput {
 public:
  // Once a write failed the rest is dropped: the list is cut short either way.
  void Write(std::string_view text) {
    if (error_ || text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) Failed();
  }

  // Hands everything on to the system; the reason of the first failure, if any.
  std::error_code Finish() {
    errno = 0;
    if (!error_ && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) Failed();
    return error_;
  }

 private:
  void Failed() { error_ = {errno != 0 ? errno : EIO, std::generic_category()}; }

  std::error_code error_;
};

}  // namespace corvane::cli
