#include "engine/platform/linux/read_lease.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "engine/platform/linux/system_calls.h"

namespace corvane::platform {
namespace {

// A broken lease signals its holder with SIGIO, whose default action ends the process. Nothing
// in this program uses SIGIO, so it is ignored once, for the whole process; a handler someone
// installed is left in place. The break itself is read from the lease, not from the signal.
void IgnoreLeaseSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGIO, &ignore, nullptr);
    }
  });
}

}  // namespace

ReadLease ReadLease::Take(int folder, const std::string& name) {
  IgnoreLeaseSignal();
  // Non-blocking: a FIFO swapped in must not hold the open up.
  FileDescriptor file(
      sys::OpenAt(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return {};
  if (sys::SetLease(file.Get(), F_RDLCK) != 0) {
    // Refused while the file is open for writing anywhere, by anyone: a writer from before.
    return {{}, errno == EAGAIN ? State::Writing : State::Unavailable};
  }
  return {std::move(file), State::Held};
}

bool ReadLease::Broken() const {
  return state_ == State::Held && sys::GetLease(file_.Get()) != F_RDLCK;
}

}  // namespace corvane::platform
