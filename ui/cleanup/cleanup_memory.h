#pragma once

#include <QSize>
#include <optional>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/keep_rule.h"

namespace corvane {

// What the Clean Up dialog keeps between openings: the rule and the action of the last clean-up
// that went ahead, and the dialog's size. The dialog of files and that of folders keep their own.
struct RememberedCleanup {
  std::optional<KeepRule> rule;  // nothing when none was kept
  std::optional<CleanupAction> action;
  QSize size;  // not valid when none was kept
};

// In the user's settings (the XDG configuration folder), beside the folders.
RememberedCleanup RecallCleanup(bool folders);
void RememberCleanup(bool folders, const RememberedCleanup& remembered);

}  // namespace corvane
