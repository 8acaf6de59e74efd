/*
 * Builds the Scanner Options rows from a fixed table, adding one label to the group and one check
 * box per entry, stored into the caller's ScanOptionBoxes. It then makes the exe-only box and the
 * two skip boxes exclude one another. It restores the any-name box and the remembered options
 * through the setup's hooks and wires each later change back to them. Options reads the boxes'
 * current state; only references to the boxes and the setup are held, so both must outlive this
 * object.
 */
#include "ui/window/scan_option_rows.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <string>

#include "engine/store/print_store.h"
#include "ui/widgets/group_bar.h"

namespace corvane {

namespace {

// Both boxes' signals are blocked while they are unchecked, so their toggled handlers do not fire
// and turn off the exe-only box the user has just checked.
void UncheckBoth(QCheckBox* first, QCheckBox* second) {
  const QSignalBlocker quietFirst(first);
  const QSignalBlocker quietSecond(second);
  first->setChecked(false);
  second->setChecked(false);
}

}  // namespace

ScanOptionRows::ScanOptionRows(GroupBarGroup& group, ScanOptionBoxes& boxes,
                               const MainWindowSetup& setup)
    : boxes_(boxes), setup_(setup) {
  // The box field is a pointer to member, so one table entry can say which ScanOptionBoxes field
  // receives the box made for it.
  struct OptionRow {
    const char* label;
    const char* labelHint;
    QCheckBox* ScanOptionBoxes::*box;
    const char* boxHint;
  };
  // QT_TR_NOOP only marks the texts for translation; tr translates them when each row is made.
  static constexpr OptionRow kRows[] = {
      {QT_TR_NOOP("Skip hidden files:"),
       QT_TR_NOOP("Skip hidden files\nFiles and folders whose names begin with a dot are left "
                  "out unless \"Include dot files:\" is checked"),
       &ScanOptionBoxes::skipHiddenBox, QT_TR_NOOP("Check to skip hidden files")},
      {QT_TR_NOOP("Skip system files:"), QT_TR_NOOP("Skip system files"),
       &ScanOptionBoxes::skipSystemBox, QT_TR_NOOP("Check to skip system files")},
      {QT_TR_NOOP("Skip executable:"), QT_TR_NOOP("Scan executable files"),
       &ScanOptionBoxes::skipExeBox, QT_TR_NOOP("Check to skip executable files")},
      {QT_TR_NOOP("Skip dll, sys, drv:"), "", &ScanOptionBoxes::skipDllBox,
       QT_TR_NOOP("Check to skip dll, sys and drv files.")},
      {QT_TR_NOOP("Exe, dll, sys, drv only:"), "", &ScanOptionBoxes::exeOnlyBox,
       QT_TR_NOOP("Check to scan only exe, dll, sys and drv files.")},
      {QT_TR_NOOP("Any file name:"), QT_TR_NOOP("Find identical files whatever their names"),
       &ScanOptionBoxes::anyNameBox, QT_TR_NOOP("Find identical files whatever their names")},
      {QT_TR_NOOP("Include dot files:"),
       QT_TR_NOOP("Also scan files and folders whose names begin with a dot"),
       &ScanOptionBoxes::dotFilesBox,
       QT_TR_NOOP("Also scan files and folders whose names begin with a dot")},
      {QT_TR_NOOP("Remember prints:"),
       QT_TR_NOOP("Remember the prints of the files read, so that a later scan\n"
                  "reads again only the files that have changed"),
       &ScanOptionBoxes::rememberPrintsBox,
       QT_TR_NOOP("Check to remember the prints of the files read")},
  };
  int index = 0;
  for (const OptionRow& row : kRows) {
    group.AddItem(tr(row.label), GroupBarItem::Style::Regular, {}, tr(row.labelHint));
    auto* box = new QCheckBox(&group);
    box->setToolTip(tr(row.boxHint));
    // Boxes are placed by hand beside the group's labels: row n sits at y = 25 + 20·n, so the last
    // row, index 7, is at 165.
    box->setGeometry(128, 25 + kRowHeight * index, 19, 17);
    // Stores the new box in the field the row names, for example skipExeBox for the third row.
    boxes.*row.box = box;
    ++index;
  }
  // "Exe, dll, sys, drv only" and the two boxes that skip some of those exclude one another.
  const auto uncheckExeOnly = [&boxes] {
    // The block stops unchecking exe-only from firing its own handler, which would otherwise
    // uncheck both skip boxes, including the one just checked.
    const QSignalBlocker quiet(boxes.exeOnlyBox);
    boxes.exeOnlyBox->setChecked(false);
  };
  QObject::connect(boxes.skipExeBox, &QCheckBox::toggled, &group, uncheckExeOnly);
  QObject::connect(boxes.skipDllBox, &QCheckBox::toggled, &group, uncheckExeOnly);
  QObject::connect(boxes.exeOnlyBox, &QCheckBox::toggled, &group,
                   [&boxes] { UncheckBoth(boxes.skipExeBox, boxes.skipDllBox); });

  // Any file name is kept with the rule rather than among the options. includeEmpty has no box
  // here and is written back unchanged with each change of the box.
  const RememberedRule kept = setup_.recallRule();
  // The box is checked before its handler is connected just below, so restoring it does not write
  // the rule back.
  boxes.anyNameBox->setChecked(kept.anyName);
  includeEmpty_ = kept.includeEmpty;
  QObject::connect(boxes.anyNameBox, &QCheckBox::toggled, &group, [this](bool checked) {
    setup_.rememberRule({.anyName = checked, .includeEmpty = includeEmpty_});
  });
  RememberBox(boxes.dotFilesBox, "dotFiles");
  // On unless the user turned it off; a build without a store has nothing to remember in.
  RememberBox(boxes.rememberPrintsBox, "rememberPrints", true);
  // Without a print store the box is forced off with its signal blocked, so the setting the user
  // kept is not overwritten.
  if (!PrintStore::Available()) {
    const QSignalBlocker quiet(boxes.rememberPrintsBox);
    boxes.rememberPrintsBox->setChecked(false);
  }
}

// Restores a box from the kept options, with `unset` as the answer for a name never kept, then
// keeps each later toggle under the same name.
void ScanOptionRows::RememberBox(QCheckBox* box, std::string_view name, bool unset) {
  {
    // Signals are blocked while restoring, so loading the kept value is not saved again as a
    // change.
    const QSignalBlocker quiet(box);
    box->setChecked(setup_.recallOption(name, unset));
  }
  // The name is copied into a std::string owned by the handler, rather than holding on to the view
  // passed in.
  QObject::connect(box, &QCheckBox::toggled, box, [this, key = std::string(name)](bool checked) {
    setup_.keepOption(key, checked);
  });
}

// Reads each box at the moment of the call. includeEmpty counts only while any-name is checked: a
// kept true with that box off gives false.
ScanOptions ScanOptionRows::Options() const {
  return {
      .skipHidden = boxes_.skipHiddenBox->isChecked(),
      .skipSystem = boxes_.skipSystemBox->isChecked(),
      .skipExe = boxes_.skipExeBox->isChecked(),
      .skipDll = boxes_.skipDllBox->isChecked(),
      .exeOnly = boxes_.exeOnlyBox->isChecked(),
      .dotFiles = boxes_.dotFilesBox->isChecked(),
      .anyName = boxes_.anyNameBox->isChecked(),
      .includeEmpty = boxes_.anyNameBox->isChecked() && includeEmpty_,
  };
}

}  // namespace corvane
