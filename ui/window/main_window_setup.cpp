/*
 * Fills each empty hook of a MainWindowSetup with the desktop's own, and leaves every hook the
 * caller already set, such as a test's, as it is.
 */
#include "ui/window/main_window_setup.h"

#include <QDesktopServices>
#include <utility>

#include "resources/version_info.h"
#include "ui/window/folder_chooser.h"

namespace corvane {

// The setup is taken by value and the filled copy returned, so the caller's own object is left
// unchanged.
MainWindowSetup WithDesktopDefaults(MainWindowSetup setup, QString& addFolderStart,
                                    QString& saveListStart) {
  if (!setup.version) setup.version = VersionString;
  if (!setup.drives) {
    // GetDrives runs into a fresh vector on each call, so each call returns the volume table as it
    // is at that moment.
    setup.drives = [] {
      std::vector<Volume> rows;
      GetDrives(rows);
      return rows;
    };
  }
  if (!setup.recallFolders) setup.recallFolders = RecallFolders;
  if (!setup.keepFolders) setup.keepFolders = KeepFolders;
  if (!setup.recallProtectedFolders) setup.recallProtectedFolders = RecallProtectedFolders;
  if (!setup.keepProtectedFolders) setup.keepProtectedFolders = KeepProtectedFolders;
  if (!setup.recallCleanup) setup.recallCleanup = RecallCleanup;
  if (!setup.rememberCleanup) setup.rememberCleanup = RememberCleanup;
  if (!setup.recallRule) setup.recallRule = RecallRule;
  if (!setup.rememberRule) setup.rememberRule = RememberRule;
  if (!setup.chooseFolder) {
    // The start folder is captured by reference, not copied, so the chooser works on the caller's
    // QString; this is why that string must outlive the returned setup.
    setup.chooseFolder = [&addFolderStart](QWidget* owner) {
      return ChooseFolder(owner, addFolderStart);
    };
  }
  // QDesktopServices::openUrl already has the bool(const QUrl&) shape of the hook, so it is stored
  // directly.
  if (!setup.openFolder) setup.openFolder = QDesktopServices::openUrl;
  if (!setup.chooseListFile) {
    setup.chooseListFile = [&saveListStart](QWidget* owner) {
      return ChooseListFile(owner, saveListStart);
    };
  }
  if (!setup.recallOption) setup.recallOption = RecallOption;
  if (!setup.keepOption) setup.keepOption = KeepOption;
  return setup;
}

}  // namespace corvane
