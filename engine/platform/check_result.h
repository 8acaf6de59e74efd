#pragma once

// What an action on a copy reports when the copy failed its check and nothing was done. The
// deletion, the trash and the hard link each have their own result, with the same three answers.

#include "engine/platform/deletion.h"

namespace corvane::platform {

template <typename Result>
Result ResultOfCheck(const CopyCheck& check) {
  using Outcome = decltype(Result{}.outcome);
  Result result;
  switch (check.state) {
    case CopyState::AsScanned:
      return result;
    case CopyState::Changed:
      result.outcome = Outcome::Changed;
      return result;
    case CopyState::NotPlainFile:
      result.outcome = Outcome::NotPlainFile;
      return result;
    case CopyState::SystemError:
      break;
  }
  result.outcome = Outcome::SystemRefused;
  result.error = check.error;
  return result;
}

}  // namespace corvane::platform
