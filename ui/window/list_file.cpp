/*
 * Lets the user pick where a list of duplicate groups or folder copy sets is saved, and writes it
 * there. ChooseListFile runs a save dialog offering CSV and JSON and settles the format from the
 * typed name's ending, falling back to the chosen filter. SaveGroups and SaveFolderSets both go
 * through SaveThrough. SaveThrough hands the engine's writer a sink that appends to a QSaveFile,
 * commits it at the end, and returns the system's reason on failure or nothing on success.
 */
#include "ui/window/list_file.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QSaveFile>
#include <functional>

#include "engine/folders/folder_export.h"

#include "ui/widgets/error_report.h"

namespace corvane {
namespace {

// All of the dialog's strings are translated under the "ListFile" context.
QString Tr(const char* text) { return QCoreApplication::translate("ListFile", text); }

// The filter texts are compared with the dialog's selected filter, so the same function must build
// both the offered and the compared text.
QString CsvFilter() { return Tr("CSV files (*.csv)"); }
QString JsonFilter() { return Tr("JSON files (*.json)"); }

// A name typed with the other format's ending is taken at its word.
GroupFormat FormatOf(const QString& path, const QString& filter) {
  // The comparison ignores case, so "LIST.JSON" gives JSON even while the CSV filter is selected.
  if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) return GroupFormat::Json;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) return GroupFormat::Csv;
  // Only when the name has neither ending does the selected filter decide; any filter text other
  // than the JSON one gives CSV.
  return filter == JsonFilter() ? GroupFormat::Json : GroupFormat::Csv;
}

}  // namespace

std::optional<ListFile> ChooseListFile(QWidget* parent, QString& startFolder) {
  QFileDialog dialog(parent, Tr("Save List"), startFolder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({CsvFilter(), JsonFilter()});
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Keeps the default suffix in step with the filter; otherwise a bare name typed under the JSON
  // filter would get ".csv" appended.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) {
                     dialog.setDefaultSuffix(filter == JsonFilter() ? QStringLiteral("json")
                                                                    : QStringLiteral("csv"));
                   });
  // An accepted dialog that has no selected file is treated like a cancel.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // Set even on cancel, so the next dialog opens where the user last browsed.
  startFolder = dialog.directory().absolutePath();
  if (!chosen) return std::nullopt;
  const QString path = dialog.selectedFiles().front();
  return ListFile{path, FormatOf(path, dialog.selectedNameFilter())};
}

namespace {

// Through a temporary file beside it that takes the file's place only once it is whole.
std::optional<QString> SaveThrough(const QString& path,
                                   const std::function<void(const GroupTextSink&)>& writeAll) {
  QSaveFile out(path);
  // On an open failure the writer never runs and nothing at the path is touched.
  if (!out.open(QIODevice::WriteOnly)) return SystemReason(out.errorString());
  writeAll(
      [&out](std::string_view text) { out.write(text.data(), static_cast<qint64>(text.size())); });
  // commit() puts the temporary file in the path's place; if it fails, a file already at the path
  // stays as it was.
  if (!out.commit()) return SystemReason(out.errorString());
  return std::nullopt;
}

}  // namespace

std::optional<QString> SaveGroups(const DuplicateIndex& groups, const ListFile& file) {
  // The lambda captures by reference and is only called inside SaveThrough, before this call
  // returns.
  return SaveThrough(file.path,
                     [&](const GroupTextSink& write) { WriteGroups(groups, file.format, write); });
}

std::optional<QString> SaveFolderSets(const std::vector<FolderCopySet>& sets,
                                      const ListFile& file) {
  return SaveThrough(
      file.path, [&](const GroupTextSink& write) { WriteFolderSets(sets, file.format, write); });
}

}  // namespace corvane
