/*
 * Keeps the ScanRootList roots_ and the rows of list_ in step, so that row i always shows root i.
 * Every add and remove changes both, and the folder roots are written to the settings through
 * setup_ whenever the set changes. Fill builds the rows from the volumes and then the recalled
 * folders. FollowVolumes rebuilds them after volumes change and carries the selection over by
 * path. Selections are made under a QSignalBlocker, so the list emits no selection signals part
 * way through.
 */
#include "ui/window/drive_lines.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/platform/folder_check.h"
#include "ui/widgets/display_text.h"

namespace corvane {

void DriveLines::Fill() {
  // The list is not cleared here, so row i matches root i only when the list starts empty.
  roots_ = ScanRootList(setup_.drives());
  for (std::size_t line = 0; line < roots_.Size(); ++line) AppendLine(roots_.At(line));
  RecallFolderLines();
}

// The list is narrow: the whole path is in the line's hint.
void DriveLines::AppendLine(const ScanRoot& root) {
  auto* line = new QListWidgetItem(DisplayText(root.line), &list_);
  line->setToolTip(DisplayText(root.path));
}

// A kept folder that is gone (an unplugged disk, say) is left out; the first start offers home.
void DriveLines::RecallFolderLines() {
  const std::optional<std::vector<std::string>> kept = setup_.recallFolders();
  // No kept list means the program has never stored one, so the home folder is offered, converted
  // to local bytes by encodeName.
  const std::vector<std::string> folders =
      kept ? *kept : std::vector<std::string>{QFile::encodeName(QDir::homePath()).toStdString()};
  for (const std::string& folder : folders) {
    std::error_code error;
    const std::string real = platform::ResolveFolder(folder, error);
    // A folder that cannot be resolved is skipped without a word.
    if (error) continue;
    const ScanRootList::Added added = roots_.AddFolder(real);
    // A folder already listed, for example one resolving to a path already present, adds no row.
    if (added.isNew) AppendLine(roots_.At(added.line));
  }
  // On the first start the offered list is written at once. Later starts then read the kept list,
  // even if the home folder was skipped and the list is empty.
  if (!kept) KeepFolderLines();
}

void DriveLines::KeepFolderLines() { setup_.keepFolders(roots_.Folders()); }

DriveLines::Added DriveLines::AddFolders(const std::vector<std::string>& paths) {
  Added result;
  // Rows found already listed are collected too, so re-adding a folder selects its existing row.
  std::vector<std::size_t> lines;
  bool listChanged = false;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::string real = platform::ResolveFolder(path, error);
    if (error) {
      result.refusals << tr("\"%1\" cannot be added to the list: %2.")
                             .arg(DisplayText(path), QString::fromLocal8Bit(error.message()));
      continue;
    }
    const ScanRootList::Added added = roots_.AddFolder(real);
    if (added.isNew) {
      AppendLine(roots_.At(added.line));
      listChanged = true;
    }
    lines.push_back(added.line);
  }
  // The settings are written only when a row was added.
  if (listChanged) KeepFolderLines();
  if (!lines.empty()) {
    {
      // The blocker ends with the inner braces. No selection signal is sent, and callers learn of
      // the change from result.selected.
      const QSignalBlocker quiet(list_);
      list_.clearSelection();
      for (const std::size_t line : lines) list_.item(static_cast<int>(line))->setSelected(true);
    }
    // The view scrolls to the row of the last path that was accepted.
    list_.scrollToItem(list_.item(static_cast<int>(lines.back())));
    result.selected = true;
  }
  return result;
}

bool DriveLines::RemoveSelectedFolders() {
  bool removed = false;
  // Walking from the end means taking a row never shifts the rows still to be visited. A row that
  // Remove refuses stays in both the list and roots_, so the two stay aligned.
  for (int line = list_.count() - 1; line >= 0; --line) {
    if (list_.item(line)->isSelected() && roots_.Remove(static_cast<std::size_t>(line))) {
      // takeItem hands the row over, and the unique_ptr deletes it at the end of the block.
      const std::unique_ptr<QListWidgetItem> item(list_.takeItem(line));
      removed = true;
    }
  }
  if (removed) KeepFolderLines();
  return removed;
}

bool DriveLines::FolderLineSelected() const {
  for (int line = 0; line < list_.count(); ++line) {
    // Only removable roots count, so a selected volume row alone gives false.
    if (list_.item(line)->isSelected() && roots_.At(static_cast<std::size_t>(line)).IsRemovable()) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> DriveLines::SelectedScanRoots() const {
  std::vector<std::string> roots;
  for (int line = 0; line < list_.count(); ++line) {
    if (list_.item(line)->isSelected()) {
      roots.push_back(roots_.ScanRootAt(static_cast<std::size_t>(line)));
    }
  }
  return roots;
}

void DriveLines::FollowVolumes() {
  // Paths are saved, not rows, because rows shift when volumes come or go.
  const std::vector<std::string> selected = SelectedPaths();
  ScanRootList roots(setup_.drives());
  for (const std::string& folder : roots_.Folders()) roots.AddFolder(folder);
  roots_ = std::move(roots);
  // The blocker covers the clear, the refill and the reselection, so the list emits no selection
  // signals while it is emptied and rebuilt.
  const QSignalBlocker quiet(list_);
  list_.clear();
  for (std::size_t line = 0; line < roots_.Size(); ++line) AppendLine(roots_.At(line));
  SelectPaths(selected);
}

std::vector<std::string> DriveLines::SelectedPaths() const {
  std::vector<std::string> paths;
  for (int line = 0; line < list_.count(); ++line) {
    if (list_.item(line)->isSelected())
      paths.push_back(roots_.At(static_cast<std::size_t>(line)).path);
  }
  return paths;
}

void DriveLines::SelectPaths(const std::vector<std::string>& paths) {
  const QSignalBlocker quiet(list_);
  for (int line = 0; line < list_.count(); ++line) {
    const std::string& path = roots_.At(static_cast<std::size_t>(line)).path;
    // Paths are compared as exact bytes. Each row searches the whole vector.
    list_.item(line)->setSelected(std::find(paths.begin(), paths.end(), path) != paths.end());
  }
}

}  // namespace corvane
