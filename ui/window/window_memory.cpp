/*
 * Reads and writes the window's geometry and its selected drive-list lines in the user's settings,
 * under a fixed organisation and application name. The selected lines are kept as an array of byte
 * values under one key.
 */
#include "ui/window/window_memory.h"

#include <QSettings>
#include <QString>

namespace corvane {
namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kSelected = QStringLiteral("window/selected");
const QString kPath = QStringLiteral("path");

}  // namespace

// Paths are kept as their bytes, as the folder lines are.
WindowMemory RecallWindow() {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  WindowMemory memory;
  memory.geometry = settings.value(kGeometry).toByteArray();
  // Empty paths in the stored array are skipped, so the returned list can be shorter than the
  // stored count.
  const int count = settings.beginReadArray(kSelected);
  for (int row = 0; row < count; ++row) {
    settings.setArrayIndex(row);
    const QByteArray path = settings.value(kPath).toByteArray();
    if (!path.isEmpty()) memory.selected.push_back(path.toStdString());
  }
  settings.endArray();
  return memory;
}

void KeepWindow(const WindowMemory& memory) {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  settings.setValue(kGeometry, memory.geometry);
  // The old array is removed first, so a shorter list leaves no rows behind from an earlier,
  // longer one.
  settings.remove(kSelected);
  settings.beginWriteArray(kSelected, static_cast<int>(memory.selected.size()));
  for (std::size_t row = 0; row < memory.selected.size(); ++row) {
    const std::string& path = memory.selected[row];
    settings.setArrayIndex(static_cast<int>(row));
    // The QByteArray is built from the string's own size, so every byte is kept as it is,
    // including any zero bytes inside the path.
    settings.setValue(kPath, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  }
  settings.endArray();
  // sync writes the settings out at once rather than waiting for QSettings to do it later.
  settings.sync();
}

}  // namespace corvane
