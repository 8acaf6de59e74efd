#pragma once

#include <QCoreApplication>
#include <string_view>

#include "engine/scan/scan_options.h"
#include "ui/window/main_window_setup.h"

class QCheckBox;

namespace corvane {

class GroupBarGroup;

// The boxes of the "Scanner Options" group, in its order.
struct ScanOptionBoxes {
  QCheckBox* skipHiddenBox = nullptr;
  QCheckBox* skipSystemBox = nullptr;
  QCheckBox* skipExeBox = nullptr;
  QCheckBox* skipDllBox = nullptr;
  QCheckBox* exeOnlyBox = nullptr;
  QCheckBox* anyNameBox = nullptr;
  QCheckBox* dotFilesBox = nullptr;
  QCheckBox* rememberPrintsBox = nullptr;
};

// The rows of the "Scanner Options" group: each box starts as the user left it, and every change
// is kept.
class ScanOptionRows {
  Q_DECLARE_TR_FUNCTIONS(ScanOptionRows)

 public:
  static constexpr int kRowHeight = 20;

  // Adds the rows to `group` and puts their boxes in `boxes`.
  ScanOptionRows(GroupBarGroup& group, ScanOptionBoxes& boxes, const MainWindowSetup& setup);

  // The options as the boxes say.
  ScanOptions Options() const;

 private:
  void RememberBox(QCheckBox* box, std::string_view name, bool unset = false);

  const ScanOptionBoxes& boxes_;
  const MainWindowSetup& setup_;
  bool includeEmpty_ = false;  // as kept in the settings
};

}  // namespace corvane
