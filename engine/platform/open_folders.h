#pragma once

// The checked folders of the copies last acted on, kept open from one copy to the next, so that
// the copies of one folder are reached without walking its path again. A few at most, each for a
// bounded number of copies; any doubt closes them all. For one thread at a time.

#include <memory>

namespace corvane::platform {

class OpenFolders {
 public:
  OpenFolders();
  ~OpenFolders();
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;

  // What the system's layer keeps; its own business.
  class Held;
  Held& Own() { return *held_; }

 private:
  std::unique_ptr<Held> held_;
};

}  // namespace corvane::platform
