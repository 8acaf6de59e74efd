#pragma once

#include <QDialog>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/cleanup/cleanup.h"
#include "engine/cleanup/protected_folders.h"
#include "engine/folders/folder_copies.h"
#include "ui/cleanup/cleanup_dialog_wording.h"
#include "ui/cleanup/cleanup_memory.h"
#include "ui/cleanup/expanded_groups.h"
#include "ui/cleanup/folder_cleanup_preview_model.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;
class QVBoxLayout;

namespace corvane {

class CleanupPreviewModel;
class SharingCheck;

// Asks how to clean up every group at once: which copy stays, what happens to the others, which
// folders are never touched; a preview shows every copy that stays and goes, to untick or to keep
// instead, and the summary follows what is ticked. "Clean Up" asks once more before the dialog is
// accepted. Made with sets of folders that are copies, it asks the same of every set: which folder
// stays and what happens to the copies in the others. It only reads the index and the sets, which
// must not change while it is open. It opens with the rule and the action of the last clean-up
// that went ahead, at the size it last had; Cancel asks before it throws away a change.
class CleanupDialog : public QDialog {
  Q_OBJECT
 public:
  // The widgets, for tests to reach; the dialog alone changes them.
  struct Parts {
    QRadioButton* keepFirstFound = nullptr;
    QRadioButton* keepOldest = nullptr;
    QRadioButton* keepNewest = nullptr;
    QRadioButton* keepShortest = nullptr;
    QRadioButton* keepBelow = nullptr;
    QLabel* oldestHint = nullptr;  // how the oldest rule settles ties
    QLabel* folderLabel = nullptr;
    QPushButton* chooseFolderButton = nullptr;
    QListWidget* protectedList = nullptr;
    QPushButton* addProtectedButton = nullptr;
    QPushButton* removeProtectedButton = nullptr;
    QTreeView* preview = nullptr;
    QPushButton* keepCopyButton = nullptr;
    QCheckBox* tiesFirst = nullptr;  // the groups whose kept copy a tie settled come first
    QRadioButton* moveToTrash = nullptr;
    QRadioButton* deleteCopies = nullptr;
    QRadioButton* hardLink = nullptr;
    QRadioButton* shareSpace = nullptr;
    QLabel* sharingNote = nullptr;  // the file systems that cannot share, once sharing is picked
    QLabel* summaryLabel = nullptr;
    QPushButton* cleanUpButton = nullptr;
    QPushButton* cancelButton = nullptr;
  };

  // `chooseFolder` is the desktop's folder chooser: an empty path when the user cancels.
  // `protectedFolders` are the folders never touched, as the user gave them and as last kept.
  // `remembered` is what the dialog kept when it last closed.
  CleanupDialog(const DuplicateIndex& groups,
                std::function<std::string(QWidget* parent)> chooseFolder,
                std::vector<std::string> protectedFolders, QWidget* parent,
                const RememberedCleanup& remembered = {});
  // For the sets of folders, found from `groups` as they are.
  CleanupDialog(const DuplicateIndex& groups, const std::vector<FolderCopySet>& folderSets,
                std::function<std::string(QWidget* parent)> chooseFolder,
                std::vector<std::string> protectedFolders, QWidget* parent,
                const RememberedCleanup& remembered = {});
  ~CleanupDialog() override;

  const Parts& parts() const { return parts_; }
  KeepRule Rule() const;
  CleanupAction Action() const;
  CleanupSummary Summary() const { return summary_; }
  // The copies ticked in the preview, as the clean-up takes them; once sharing blocks was accepted,
  // less the copies on file systems that cannot share. Of files only.
  CleanupPlan Plan() const;
  // For folders: the sets as the preview leaves them, each with the folder that stays.
  FolderCleanupChoice FolderChoice() const { return folderPreview_->Choice(); }
  bool ForFolders() const { return folderPreview_ != nullptr; }
  // The folders never touched, to remember: as the user left them once "Clean Up" was accepted,
  // as they were given otherwise, so that cancelling changes nothing.
  const std::vector<std::string>& ProtectedFolderPaths() const;
  CleanupPreviewModel& Preview() { return *preview_; }
  FolderCleanupPreviewModel& FolderPreview() { return *folderPreview_; }

  // Asks the user's folder for the rule that keeps the copy below it.
  void ChooseFolder();
  // Asks for a folder whose copies are never touched, and adds it.
  void AddProtectedFolder();
  // Takes the selected folders off the list.
  void RemoveProtectedFolders();
  // Makes the preview's current copy (or folder) the one that stays in its group (or set).
  void KeepCurrentCopy();
  // Asks whether to go ahead; accepts on Yes.
  void accept() override;
  // Asks whether to throw away what the user changed, if anything; closes on Yes.
  void reject() override;
  void done(int result) override;
  // What to keep for the next opening, once closed: the size, and the rule and the action when
  // the clean-up went ahead.
  RememberedCleanup ToRemember() const;
  // Whether anything differs from how the dialog opened: the rule, the action, the protected
  // folders, a tick or a copy kept.
  bool Changed() const;

 private:
  CleanupDialog(const DuplicateIndex& groups, const std::vector<FolderCopySet>* folderSets,
                std::function<std::string(QWidget* parent)> chooseFolder,
                std::vector<std::string> protectedFolders, QWidget* parent,
                const RememberedCleanup& remembered);
  TickedPreviewModel& Model() const;
  // Picks the remembered rule (the oldest when none, or when its folder is gone) and action.
  void PickRemembered(const RememberedCleanup& remembered);
  const CleanupDialogWording& Words() const {
    return ForFolders() ? FolderCleanupWording() : FileCleanupWording();
  }
  void BuildRuleBox(QVBoxLayout& column);
  void BuildActionBox(QVBoxLayout& column);
  void BuildProtectedBox(QVBoxLayout& column);
  void BuildPreview(QVBoxLayout& column);
  int StateColumnWidth() const;
  void OnRuleChanged();
  void OnActionChanged();
  void OnTiesFirst(bool first);
  // Says which file systems cannot share blocks while sharing is picked.
  void ShowSharingNote();
  // The summary less the copies whose file system cannot share.
  CleanupSummary SharingSummary();
  // Shows the plan of the rule and the protected folders afresh, with the user's choices.
  void UpdatePlan();
  // Plans the next groups for a while; the timer brings it back until every group is planned.
  void PlanSlice();
  bool Planning() const { return !ForFolders() && nextGroup_ < groups_.Count(); }
  void UpdateSummary();
  void UpdateKeepButton();
  // A folder from the chooser, as chosen, and its real path in `real`; empty when cancelled or
  // refused, with a warning.
  std::string ChooseUsableFolder(std::string& real);
  bool Confirm(const CleanupSummary& summary);
  // Asks each file system of the plan whether it can share blocks and tells the user of those that
  // cannot; the plan of the copies that can, empty when none can.
  CleanupPlan ProbeSharingPlan();

  const DuplicateIndex& groups_;
  std::function<std::string(QWidget*)> chooseFolder_;
  Parts parts_;
  std::string folder_;                           // the real path, as bytes; empty until chosen
  const std::vector<std::string> givenFolders_;  // as the dialog opened with them
  std::vector<std::string> protectedFolders_;    // as the user changes them
  ProtectedFolders protection_;             // protectedFolders_ as the plan shown now knows them
  CleanupPreviewModel* preview_ = nullptr;  // of files
  FolderCleanupPreviewModel* folderPreview_ = nullptr;  // of folders
  QTimer planTimer_;
  std::size_t nextGroup_ = 0;  // the first group not planned yet
  CleanupSummary summary_;
  std::optional<CleanupPlan> sharingPlan_;  // set once sharing blocks was accepted
  KeepRule openedRule_;                     // as the dialog opened
  CleanupAction openedAction_ = CleanupAction::MoveToTrash;
  ExpandedGroups expanded_;
  SharingCheck* sharingCheck_ = nullptr;
};

}  // namespace corvane
