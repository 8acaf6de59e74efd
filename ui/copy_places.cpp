/*
 * Turns a duplicate group's copies into lines for showing, and a copy's folder into a file URL.
 */
#include "ui/copy_places.h"

#include <QByteArray>
#include <QStringList>

#include "ui/display_text.h"

namespace corvane {

QString CopyPathLines(const DuplicateGroup& group, const std::vector<int>& locations) {
  QStringList lines;
  for (const int location : locations) {
    lines << DisplayText(group.FullPath(static_cast<std::size_t>(location)));
  }
  return lines.join(u'\n');
}

QUrl FolderUrl(const DuplicateGroup& group, int location) {
  const std::string_view folder = group.Folder(static_cast<std::size_t>(location));
  const QByteArray bytes(folder.data(), static_cast<qsizetype>(folder.size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace corvane
