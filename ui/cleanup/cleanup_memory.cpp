/*
 * Saves the Clean Up dialog's last rule, action and size in QSettings and reads them back, files
 * under a "cleanup" group and folders under "folderCleanup", so each dialog keeps its own. Rules
 * and actions are stored as names through two small tables searched both ways. A name missing from
 * a table reads back as nothing, so an unknown or hand-edited value leaves that setting unset
 * instead of failing.
 */
#include "ui/cleanup/cleanup_memory.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <array>
#include <utility>

namespace corvane {
namespace {

// The names the settings file keeps, readable by a person who edits it.
constexpr std::array<std::pair<KeepRule::Kind, const char*>, 5> kRuleNames = {{
    {KeepRule::Kind::FirstFound, "first"},
    {KeepRule::Kind::Oldest, "oldest"},
    {KeepRule::Kind::Newest, "newest"},
    {KeepRule::Kind::Shortest, "shortest"},
    {KeepRule::Kind::Below, "under"},
}};
// Actions by stored name; a name not in this table makes RecallCleanup leave the action unset.
constexpr std::array<std::pair<CleanupAction, const char*>, 4> kActionNames = {{
    {CleanupAction::MoveToTrash, "trash"},
    {CleanupAction::Delete, "delete"},
    {CleanupAction::HardLink, "link"},
    {CleanupAction::ShareSpace, "dedupe"},
}};

// Prefixes the key with the group for files or folders: Key(true, "rule") gives
// "folderCleanup/rule".
QString Key(bool folders, const char* name) {
  return QStringLiteral("%1/%2").arg(
      folders ? QStringLiteral("folderCleanup") : QStringLiteral("cleanup"),
      QString::fromLatin1(name));
}

// Linear search by name, first match wins; a missing key reads as an empty string, which matches
// no entry in either table, so it yields nullopt.
template <typename Value, std::size_t N>
std::optional<Value> FromName(const std::array<std::pair<Value, const char*>, N>& names,
                              const QString& name) {
  for (const auto& [value, text] : names) {
    if (name == QLatin1String(text)) return value;
  }
  return std::nullopt;
}

// The reverse lookup; a value absent from the table gives an empty string, which FromName would
// later read back as nothing.
template <typename Value, std::size_t N>
QString NameOf(const std::array<std::pair<Value, const char*>, N>& names, Value wanted) {
  for (const auto& [value, text] : names) {
    if (value == wanted) return QString::fromLatin1(text);
  }
  return {};
}

}  // namespace

RememberedCleanup RecallCleanup(bool folders) {
  const QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  RememberedCleanup remembered;
  if (const std::optional<KeepRule::Kind> kind =
          FromName(kRuleNames, settings.value(Key(folders, "rule")).toString())) {
    // The folder as bytes: a name that is not UTF-8 comes back as it was.
    const QByteArray folder = settings.value(Key(folders, "ruleFolder")).toByteArray();
    // A "below" rule with no stored folder is dropped, so the dialog picks its default rule; any
    // other kind ignores the stored folder and gets an empty one.
    if (*kind != KeepRule::Kind::Below || !folder.isEmpty()) {
      remembered.rule = KeepRule{*kind, *kind == KeepRule::Kind::Below ? folder.toStdString() : ""};
    }
  }
  // Read on its own: an action is recalled even when the rule was missing or refused.
  remembered.action = FromName(kActionNames, settings.value(Key(folders, "action")).toString());
  // A missing key converts to a default QSize, which is not valid, matching how the struct marks
  // "none kept".
  remembered.size = settings.value(Key(folders, "size")).toSize();
  return remembered;
}

void RememberCleanup(bool folders, const RememberedCleanup& remembered) {
  QSettings settings(QStringLiteral("Corvane"), QStringLiteral("corvane"));
  // Only the fields that are set are written; an unset rule or action leaves whatever was stored
  // before.
  if (remembered.rule) {
    settings.setValue(Key(folders, "rule"), NameOf(kRuleNames, remembered.rule->kind));
    const std::string& folder = remembered.rule->folder;
    // Stored as a byte array of the exact length, so a folder name that is not valid text comes
    // back byte for byte.
    settings.setValue(Key(folders, "ruleFolder"),
                      QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
  }
  if (remembered.action) {
    settings.setValue(Key(folders, "action"), NameOf(kActionNames, *remembered.action));
  }
  if (remembered.size.isValid()) settings.setValue(Key(folders, "size"), remembered.size);
  // Flushes to disk now instead of waiting for the settings object to be destroyed.
  settings.sync();
}

}  // namespace corvane
