#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "engine/scan/scan_root_list.h"
#include "ui/window/main_window_setup.h"

class QListWidget;

namespace corvane {

// The drive list's lines: the volumes, then the folders the user added, which the settings keep
// from one run of the program to the next. Line i shows root i.
class DriveLines {
  Q_DECLARE_TR_FUNCTIONS(DriveLines)

 public:
  DriveLines(QListWidget& list, const MainWindowSetup& setup) : list_(list), setup_(setup) {}

  // The volumes, then the folders kept from the last run.
  void Fill();
  struct Added {
    bool selected = false;  // some lines are now selected, and only those
    QStringList refusals;   // why a path could not be added, one line each
  };
  // Adds folders (or finds their lines) and selects just their lines.
  Added AddFolders(const std::vector<std::string>& paths);
  // Removes the selected folder lines; volume lines stay. True when one went.
  bool RemoveSelectedFolders();
  bool FolderLineSelected() const;
  std::vector<std::string> SelectedScanRoots() const;
  // The volumes read again after a mount or an unmount; the folder lines and the selection of
  // the lines still there stay.
  void FollowVolumes();
  // The selected lines' volumes and folders, as bytes, and the lines of such paths selected
  // alone; a path no longer listed is passed over.
  std::vector<std::string> SelectedPaths() const;
  void SelectPaths(const std::vector<std::string>& paths);

 private:
  void AppendLine(const ScanRoot& root);
  void RecallFolderLines();
  void KeepFolderLines();

  QListWidget& list_;
  const MainWindowSetup& setup_;
  ScanRootList roots_;
};

}  // namespace corvane
