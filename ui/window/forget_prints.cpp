/*
 * Asks before erasing, with No as the default. It then opens the default print store, calls
 * ForgetAll and checks Usable. A warning the store reports while opening is kept and added to the
 * failure message.
 */
#include "ui/window/forget_prints.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <memory>

#include "engine/store/print_store.h"
#include "ui/widgets/display_text.h"
#include "ui/widgets/error_report.h"

namespace corvane {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ForgetPrints", text); }

}  // namespace

void AskToForgetPrints(QWidget* parent) {
  QMessageBox question(QMessageBox::Question, tr("Forget Prints"),
                       tr("Forget the prints of all the files read by earlier scans?\n"
                          "The next scan reads every file again."),
                       QMessageBox::Yes | QMessageBox::No, parent);
  // No is the default so that pressing Enter alone erases nothing.
  question.setDefaultButton(QMessageBox::No);
  if (question.exec() != QMessageBox::Yes) return;
  QString warning;
  bool forgotten = false;
  {
    // The wait cursor is restored inside the same block, before any warning box can appear.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<PrintStore> store = PrintStore::OpenDefault(
        [&warning](const std::string& line) { warning = DisplayText(line); });
    if (store) {
      store->ForgetAll();
      // A store that could not be opened, or is no longer usable afterwards, leaves forgotten
      // false.
      forgotten = store->Usable();
    }
    QGuiApplication::restoreOverrideCursor();
  }
  // A store made anew holds nothing either: only a store given up is worth a word.
  if (!forgotten) {
    const QString failure = tr("The remembered prints could not be forgotten.");
    ShowWarning(parent, warning.isEmpty() ? failure : failure + u'\n' + warning);
  }
}

}  // namespace corvane
