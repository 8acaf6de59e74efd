#pragma once

#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/folders/folder_copies.h"
#include "ui/window/result_view.h"

class QAction;
class QMenu;
class QTableView;

namespace corvane {

class FolderListModel;
class FolderSetListModel;

// Whole folders that are copies of one another: the list of sets, and the folder list with the
// folders of the one set selected.
class FoldersView : public ResultView {
  Q_OBJECT
 public:
  // The view's widgets, for tests to reach; the view alone changes them.
  struct Parts {
    QTableView* folderSetList = nullptr;
    QTableView* folderList = nullptr;
    QMenu* folderMenu = nullptr;  // the folder list's context menu
    QAction* openFolderOfSetAction = nullptr;
    QAction* copyFolderPathAction = nullptr;
    QAction* moveFoldersToTrashAction = nullptr;
    QAction* linkFoldersAction = nullptr;  // "Replace by Hard Links"
  };

  FoldersView(ResultViewFrame frame, QObject* parent);

  const Parts& parts() const { return parts_; }
  const std::vector<FolderCopySet>& Sets() const { return sets_; }

  QWidget* UpperList() const override;
  QWidget* LowerList() const override;
  QString SwitchCaption() const override;
  QString SwitchHint() const override;
  QString CleanUpHint() const override;
  QString DeleteHint() const override;
  QString StoppedNote() const override;
  // Shown, the sets are found again when a removal left them stale.
  void SetShown(bool shown) override;
  bool IsShown() const override { return shown_; }
  ViewSelection Selection() const override;

  // No file to show here.
  void ShowContent() override {}
  // Deletes the copies in the selected folders, then the folders left empty, after asking.
  void DeleteSelected() override;
  // Asks how to clean up every set of folders, then does it on the worker and reports.
  void CleanUp() override;
  void SaveList() override;
  // Opens the folder of row `row` of the folder list in the desktop's file manager.
  void OpenFolderOfRow(int row);
  // Puts the full paths of the selected folders on the clipboard.
  void CopySelectedFolderPaths();
  // After asking, cleans up the folders selected in the folder list against a folder of their
  // set that is not selected: their verified copies go (or are linked, or share blocks), then the
  // folders left empty. Folders in a folder never touched by a clean-up are left alone.
  void CleanUpSelectedFolders(CleanupAction action);

  void LetGo() override;
  void Forget() override;
  void ShowFoundOrder() override;
  // Shows the sets found, or, without them, finds them again when the view is next shown.
  void ShowResults(FoundResults& found) override;
  void FitColumns() override;

 private:
  void BuildLists();
  void BuildMenus();
  void OpenFolderMenu(const QPoint& place);
  void OnSetSelectionChanged();
  // The sets no longer match the groups after a removal; they are found again when the view is
  // shown.
  void MarkStale();
  void FillLists();
  bool IndexBusy() const { return frame_.indexBusy(); }

  ResultViewFrame frame_;
  Parts parts_;
  FolderSetListModel* setRows_ = nullptr;
  FolderListModel* folderRows_ = nullptr;
  std::vector<FolderCopySet> sets_;
  bool stale_ = false;
  bool shown_ = false;
  // The folder row the context menu was last opened on; -1 when it was opened off the rows.
  int menuRow_ = -1;
};

}  // namespace corvane
