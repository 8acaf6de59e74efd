#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/cleanup.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace corvane {

// Asks how to clean up every group at once: which copy stays, what happens to the others, with
// a summary that follows the choices; "Clean Up" asks once more before the dialog is accepted.
// It only reads the index, which must not change while it is open.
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
    QLabel* folderLabel = nullptr;
    QPushButton* chooseFolderButton = nullptr;
    QRadioButton* moveToTrash = nullptr;
    QRadioButton* deleteCopies = nullptr;
    QRadioButton* hardLink = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* cleanUpButton = nullptr;
    QPushButton* cancelButton = nullptr;
  };

  // `chooseFolder` is the desktop's folder chooser: an empty path when the user cancels.
  CleanupDialog(const DuplicateIndex& groups,
                std::function<std::string(QWidget* parent)> chooseFolder, QWidget* parent);

  const Parts& parts() const { return parts_; }
  KeepRule Rule() const;
  CleanupAction Action() const;
  CleanupSummary Summary() const { return summary_; }

  // Asks the user's folder for the rule that keeps the copy below it.
  void ChooseFolder();
  // Asks whether to go ahead; accepts on Yes.
  void accept() override;

 private:
  void BuildRuleBox(QVBoxLayout& column);
  void BuildActionBox(QVBoxLayout& column);
  void OnRuleChanged();
  void UpdateSummary();
  bool Confirm();

  const DuplicateIndex& groups_;
  std::function<std::string(QWidget*)> chooseFolder_;
  Parts parts_;
  std::string folder_;  // the real path, as bytes; empty until chosen
  CleanupSummary summary_;
};

}  // namespace corvane
