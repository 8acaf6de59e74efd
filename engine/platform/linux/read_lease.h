#pragma once

// A read lease on a copy, taken before its last check and held until it has been acted on.
// Whoever opens the file for writing meanwhile breaks the lease, and that shows: a change made in
// the instant between the check and the rename aside is seen even when the size and the times
// are put back after it, which the rename (it moves the change time) would otherwise hide. A
// writer's open waits while the lease is held, so no write lands until its holder lets go.

#include <string>

#include "engine/platform/file_descriptor.h"

namespace corvane::platform {

class ReadLease {
 public:
  enum class State {
    Held,
    Writing,      // the file is open for writing somewhere: it may be changing
    Unavailable,  // not to be had here (not the file's owner, a file system without leases,
                  // a file that cannot be opened for reading): the bytes are compared instead
  };

  ReadLease() = default;
  // Opens `name` in `folder` for reading, without following a link, and takes the lease.
  static ReadLease Take(int folder, const std::string& name);

  State Now() const { return state_; }
  // The open file, while held: its facts are the leased file's.
  int File() const { return file_.Get(); }
  // Whether someone opened the file for writing since the lease was taken; false when none is
  // held.
  bool Broken() const;

 private:
  ReadLease(FileDescriptor file, State state) : file_(std::move(file)), state_(state) {}

  FileDescriptor file_;
  State state_ = State::Unavailable;
};

}  // namespace corvane::platform
