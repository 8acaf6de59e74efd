#pragma once

// Fakes in place of the platform layer's system calls for as long as the object lives; the calls
// it found come back when it goes. A fake is a plain function that may hand on to the real call.

#include "engine/platform/linux/system_calls.h"

namespace corvane::testing {

class FakeSystemCalls {
 public:
  FakeSystemCalls() : saved_(platform::ActiveSystemCalls()) {}
  ~FakeSystemCalls() { platform::ActiveSystemCalls() = saved_; }
  FakeSystemCalls(const FakeSystemCalls&) = delete;
  FakeSystemCalls& operator=(const FakeSystemCalls&) = delete;

  // The table the layer uses, to put fakes in.
  platform::SystemCalls& Calls() { return platform::ActiveSystemCalls(); }
  static const platform::SystemCalls& Real() { return platform::RealSystemCalls(); }

 private:
  platform::SystemCalls saved_;
};

}  // namespace corvane::testing
