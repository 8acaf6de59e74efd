/*
 * Stores folder lists, option boxes and the copy rule through QSettings. Every call opens its own
 * QSettings under the same organisation and application names, and every write calls sync so the
 * change is on disk before returning. A folder list is a QSettings array with one "path" value per
 * row, holding the path's raw bytes. Reading never fails: a missing value gives an empty list or
 * the default.
 */
#include "ui/window/folder_memory.h"

#include <QByteArray>
#include <QSettings>

namespace corvane {
namespace {

const QString kFolders = QStringLiteral("folders");
const QString kPath = QStringLiteral("path");
const QString kProtectedFolders = QStringLiteral("protectedFolders");
// The trailing slash puts every option under one "options" group.
const QString kOptions = QStringLiteral("options/");

QString OptionKey(std::string_view name) {
  return kOptions + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}
const QString kAnyName = QStringLiteral("rule/anyName");
const QString kIncludeEmpty = QStringLiteral("rule/includeEmpty");

// Paths are kept as their bytes: a folder whose name is not UTF-8 comes back as it was.
std::vector<std::string> ReadPaths(QSettings& settings, const QString& key) {
  std::vector<std::string> folders;
  // beginReadArray returns the row count that the array's size key recorded.
  const int count = settings.beginReadArray(key);
  for (int row = 0; row < count; ++row) {
    settings.setArrayIndex(row);
    const QByteArray path = settings.value(kPath).toByteArray();
    // Empty entries are dropped, so an unreadable row does not become an empty path.
    if (!path.isEmpty()) folders.push_back(path.toStdString());
  }
  settings.endArray();
  return folders;
}

void WritePaths(const QString& key, const std::vector<std::string>& folders) {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  // Removing first clears the old rows. Without it, writing 3 folders over 5 would leave rows 4
  // and 5 behind in the file.
  settings.remove(key);
  settings.beginWriteArray(key, static_cast<int>(folders.size()));
  for (std::size_t row = 0; row < folders.size(); ++row) {
    settings.setArrayIndex(static_cast<int>(row));
    settings.setValue(kPath,
                      QByteArray(folders[row].data(), static_cast<qsizetype>(folders[row].size())));
  }
  settings.endArray();
  settings.sync();
}

}  // namespace

std::optional<std::vector<std::string>> RecallFolders() {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  // A missing size key means nothing was ever written. That gives nullopt, so the caller can offer
  // its default.
  if (!settings.contains(kFolders + QStringLiteral("/size"))) return std::nullopt;
  return ReadPaths(settings, kFolders);
}

void KeepFolders(const std::vector<std::string>& folders) { WritePaths(kFolders, folders); }

// Kept apart from the folder lines.
std::vector<std::string> RecallProtectedFolders() {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  return ReadPaths(settings, kProtectedFolders);
}

void KeepProtectedFolders(const std::vector<std::string>& folders) {
  WritePaths(kProtectedFolders, folders);
}

bool RecallOption(std::string_view name, bool unset) {
  const QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  return settings.value(OptionKey(name), unset).toBool();
}

void KeepOption(std::string_view name, bool checked) {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  settings.setValue(OptionKey(name), checked);
  settings.sync();
}

RememberedRule RecallRule() {
  const QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  // A missing key reads as false for both fields.
  return {.anyName = settings.value(kAnyName, false).toBool(),
          .includeEmpty = settings.value(kIncludeEmpty, false).toBool()};
}

void RememberRule(const RememberedRule& rule) {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  settings.setValue(kAnyName, rule.anyName);
  settings.setValue(kIncludeEmpty, rule.includeEmpty);
  settings.sync();
}

}  // namespace corvane
