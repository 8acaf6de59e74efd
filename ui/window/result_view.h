#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "engine/folders/folder_copies.h"
#include "engine/scan/scan_engine.h"
#include "ui/window/main_window_setup.h"

class QWidget;

namespace corvane {

class CleanupController;

// What the result views share with the window that holds them.
struct ResultViewFrame {
  ScanEngine& engine;
  const MainWindowSetup& setup;
  CleanupController& cleanup;
  // Whether a worker holds the index (a run or a clean-up), so that nothing else may touch it.
  std::function<bool()> indexBusy;
  QWidget* window;    // the owner of the view's questions, reports and content windows
  QWidget* listArea;  // where the view's lists lie
};

// What a worker found that the views show, once it is done with the index.
struct FoundResults {
  // The sets of folders that are copies, when the worker found them again; without them, they
  // are found from the index when next shown.
  std::optional<std::vector<FolderCopySet>> folderSets;
};

// What a view's lists hold and have selected, as the control-state rule reads it.
struct ViewSelection {
  int removable = 0;           // selected items that Delete Selected would act on
  bool contentAtHand = false;  // something selected whose content Show Content opens
  int rows = 0;                // rows of the upper list: what Clean Up and Save List act on
};

// One kind of result: its two lists (the upper above the strip with Clean Up, the lower above the
// strip with Delete Selected), their menus, and the commands on them, with the texts of their
// hints and questions. The window shows one view at a time and passes its commands to it.
class ResultView : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual QWidget* UpperList() const = 0;
  virtual QWidget* LowerList() const = 0;
  // The caption and the hint of the view's side of the view switch.
  virtual QString SwitchCaption() const = 0;
  virtual QString SwitchHint() const = 0;
  // The hints of Clean Up and Delete Selected while the view is shown.
  virtual QString CleanUpHint() const = 0;
  virtual QString DeleteHint() const = 0;
  // Over the lists after a stopped run, until the next: what they hold then.
  virtual QString StoppedNote() const = 0;

  // Shows the lists, brought up to date, or hides them.
  virtual void SetShown(bool shown) = 0;
  virtual bool IsShown() const = 0;
  virtual ViewSelection Selection() const = 0;
  // Whether the control-state rule lets Delete Selected act now; the menus offer their removals
  // alike.
  void AllowRemoval(bool allowed) { removalAllowed_ = allowed; }

  virtual void ShowContent() = 0;
  virtual void DeleteSelected() = 0;
  virtual void CleanUp() = 0;
  // Writes what the upper list holds to a file that the user chooses.
  virtual void SaveList() = 0;

  // The lists let go of the index before a worker changes it: they empty, and what the view
  // found stays for the worker's end.
  virtual void LetGo() = 0;
  // As LetGo, and nothing found is kept: a run starts anew, or the index is freed.
  virtual void Forget() { LetGo(); }
  // The lists back in the order the scan found their items.
  virtual void ShowFoundOrder() = 0;
  // Shows what the index holds after a worker, or another view, changed it.
  virtual void ShowResults(FoundResults& found) = 0;
  // The first column of each list takes the width the others leave.
  virtual void FitColumns() = 0;

 signals:
  // The selection changed: the window's controls follow.
  void SelectionChanged();
  // The view changed the index itself: the window's counts and the other views follow.
  void IndexChanged();
  // The upper list's menu is asked for, at `place` on the screen.
  void ListMenuRequested(const QPoint& place);

 protected:
  bool RemovalAllowed() const { return removalAllowed_; }

 private:
  bool removalAllowed_ = false;
};

}  // namespace corvane
