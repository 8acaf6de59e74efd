#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/volume_table.h"
#include "ui/cleanup/cleanup_memory.h"
#include "ui/window/folder_memory.h"
#include "ui/window/list_file.h"

class QWidget;

namespace corvane {

// Where the window takes what it shows at start; tests give their own.
struct MainWindowSetup {
  std::function<std::string(std::string_view key)> version;  // the version strings
  std::function<std::vector<Volume>()> drives;               // the volume table
  // The folder lines kept from the last run (nothing on the first start), and where changes to
  // them are kept: the user's settings.
  std::function<std::optional<std::vector<std::string>>()> recallFolders;
  std::function<void(const std::vector<std::string>&)> keepFolders;
  // The folders a clean-up never touches, kept with the folder lines.
  std::function<std::vector<std::string>()> recallProtectedFolders;
  std::function<void(const std::vector<std::string>&)> keepProtectedFolders;
  // What the Clean Up dialog of files or of folders kept when it last closed, and where it keeps
  // it.
  std::function<RememberedCleanup(bool folders)> recallCleanup;
  std::function<void(bool folders, const RememberedCleanup&)> rememberCleanup;
  // The rule kept from the last run, and where a change of the "Any file name:" box is kept.
  std::function<RememberedRule()> recallRule;
  std::function<void(const RememberedRule&)> rememberRule;
  // The desktop's folder chooser; an empty path when the user cancels.
  std::function<std::string(QWidget* parent)> chooseFolder;
  // The desktop's file manager, opened on a folder; false when it could not be started.
  std::function<bool(const QUrl& folder)> openFolder;
  // The desktop's save dialog for the list of groups; nothing when the user cancels.
  std::function<std::optional<ListFile>(QWidget* parent)> chooseListFile;
  // The option boxes kept between runs of the program, by name, and where changes to them go.
  // A box never changed is as `unset`.
  std::function<bool(std::string_view name, bool unset)> recallOption;
  std::function<void(std::string_view name, bool checked)> keepOption;
};

// `setup` with the desktop's own for what it leaves unset. The folder chooser and the save
// dialog open in `addFolderStart` and `saveListStart`, which they keep up to date; both must
// outlive the setup.
MainWindowSetup WithDesktopDefaults(MainWindowSetup setup, QString& addFolderStart,
                                    QString& saveListStart);

}  // namespace corvane
