/*
 * Shows a clean-up's progress in a window-modal dialog that starts hidden. A single-shot timer
 * shows it only after kShowAfterMs, so work that ends sooner never flashes it on screen. The bar
 * stays a busy indicator until ShowProgress gives it counts. Cancel, Escape and the close box all
 * go through reject, which emits CancelRequested only once and leaves the window open for its
 * owner to close.
 */
#include "ui/cleanup/cleanup_progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

CleanupProgressWindow::CleanupProgressWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Clean Up"));
  setWindowModality(Qt::WindowModal);
  if (parent != nullptr) setFont(parent->font());
  auto* column = new QVBoxLayout(this);
  parts_.label = new QLabel(tr("Cleaning up..."), this);
  parts_.bar = new QProgressBar(this);
  parts_.bar->setMinimumWidth(300);
  // A range of 0 to 0 makes QProgressBar show a busy indicator until the first ShowProgress.
  parts_.bar->setRange(0, 0);
  parts_.cancelButton = new QPushButton(tr("Cancel"), this);
  connect(parts_.cancelButton, &QPushButton::clicked, this, &CleanupProgressWindow::reject);
  column->addWidget(parts_.label);
  column->addWidget(parts_.bar);
  column->addWidget(parts_.cancelButton, 0, Qt::AlignRight);

  // A short clean-up ends before the window would only flicker.
  showTimer_.setSingleShot(true);
  showTimer_.setInterval(kShowAfterMs);
  connect(&showTimer_, &QTimer::timeout, this, &QDialog::show);
  showTimer_.start();
}

void CleanupProgressWindow::ShowProgress(qint64 done, qint64 total) {
  // The bar counts in ints; scale a count too large for it.
  const qint64 scale = total > 1'000'000'000 ? total / 1'000'000'000 + 1 : 1;
  parts_.bar->setRange(0, static_cast<int>(total / scale));
  parts_.bar->setValue(static_cast<int>(done / scale));
}

void CleanupProgressWindow::reject() {
  // Later presses do nothing; QDialog::reject is not called, so the window stays up until the work
  // ends.
  if (cancelled_) return;
  cancelled_ = true;
  parts_.cancelButton->setEnabled(false);
  parts_.label->setText(tr("Cancelling..."));
  emit CancelRequested();
}

}  // namespace corvane
