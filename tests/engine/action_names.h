#pragma once

#include "engine/cleanup/cleanup.h"

namespace corvane {

// A clean-up action's short name, for the trace of a test that runs several.
inline const char* ActionName(CleanupAction action) {
  switch (action) {
    case CleanupAction::MoveToTrash:
      return "trash";
    case CleanupAction::Delete:
      return "delete";
    case CleanupAction::HardLink:
      return "link";
    case CleanupAction::ShareSpace:
      return "share";
  }
  return "?";
}

}  // namespace corvane
