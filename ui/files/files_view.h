#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/cleanup/copy_removal.h"
#include "ui/cleanup/removal_report.h"
#include "ui/window/result_view.h"

class QAction;
class QMenu;
class QTableView;

namespace corvane {

class GroupListModel;
class LocationListModel;

// The groups of files that are copies of one another: the group list, and the location list with
// the copies of the one group selected.
class FilesView : public ResultView {
  Q_OBJECT
 public:
  // The view's widgets, for tests and timing tools to reach; the view alone changes them.
  struct Parts {
    QTableView* groupList = nullptr;
    QTableView* locationList = nullptr;
    QMenu* locationMenu = nullptr;  // the location list's context menu
    QAction* showCopyContentAction = nullptr;
    QAction* openFolderAction = nullptr;
    QAction* copyPathAction = nullptr;
    QAction* moveToTrashAction = nullptr;
  };

  FilesView(ResultViewFrame frame, QObject* parent);

  const Parts& parts() const { return parts_; }

  QWidget* UpperList() const override;
  QWidget* LowerList() const override;
  QString SwitchCaption() const override;
  QString SwitchHint() const override;
  QString CleanUpHint() const override;
  QString DeleteHint() const override;
  QString StoppedNote() const override;
  void SetShown(bool shown) override;
  bool IsShown() const override { return shown_; }
  ViewSelection Selection() const override;

  // Opens the copy selected in the location list, when exactly one is, in the file content window;
  // else the first copy of the first selected group.
  void ShowContent() override;
  // Deletes the copies selected in the location list, after asking.
  void DeleteSelected() override;
  // Asks how to clean up every group, then does it on the worker and reports.
  void CleanUp() override;
  void SaveList() override;
  // Opens the copy of location row `row` in the file content window.
  void ShowCopyContent(int row);
  // Opens the folder of the copy of location row `row` in the desktop's file manager.
  void OpenContainingFolder(int row);
  // Puts the full paths of the selected copies on the clipboard.
  void CopySelectedPaths();
  // Moves the copies selected in the location list to the trash, after asking.
  void MoveSelectedCopiesToTrash();

  void LetGo() override;
  void ShowFoundOrder() override;
  // Shows the groups of the index in the group list, none selected.
  void FillList();
  void ShowResults(FoundResults& found) override;
  void FitColumns() override;

 private:
  void BuildLists();
  void BuildMenus();
  void OpenLocationMenu(const QPoint& place);
  void OnGroupSelectionChanged();
  void OpenInContentWindow(const std::string& path);
  void RemoveSelectedCopies(RemovalAction action);
  void ShowRemovalOutcome(const RemovalResult& result, RemovalAction action);
  bool IndexBusy() const { return frame_.indexBusy(); }
  std::optional<int> FirstSelectedGroupRow() const;
  std::optional<int> SoleSelectedGroupRow() const;
  // The place in the index of the group a row of the group list shows.
  std::size_t GroupOfRow(int row) const;
  // The locations of the selected rows of the location list, from the top down.
  std::vector<int> SelectedLocations() const;

  ResultViewFrame frame_;
  Parts parts_;
  GroupListModel* groupRows_ = nullptr;
  LocationListModel* locationRows_ = nullptr;
  bool shown_ = true;
  // Set while the lists are brought up to date after a removal, so that the selection events
  // this raises do not refill them half way.
  bool updatingLists_ = false;
  // The location row the context menu was last opened on; -1 when it was opened off the rows.
  int menuRow_ = -1;
};

}  // namespace corvane
