/*
 * Converts copies of a duplicate group, or plain folder paths, into the forms that showing, the
 * clipboard and the file manager need: display lines, text/uri-list data and file URLs. Every URL
 * comes from FileUrlOf, which works on the paths' raw bytes, so names that are not valid UTF-8
 * pass through unchanged. Only the display lines go through DisplayText.
 */
#include "ui/files/copy_places.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include "ui/widgets/display_text.h"

namespace corvane {
namespace {

QByteArray FileUrlOf(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return "file://" + bytes.toPercentEncoding("/");
}

}  // namespace

QString CopyPathLines(const DuplicateGroup& group, const std::vector<int>& locations) {
  QStringList lines;
  for (const int location : locations) {
    lines << DisplayText(group.FullPath(static_cast<std::size_t>(location)));
  }
  return lines.join(u'\n');
}

QByteArray CopyUriList(const DuplicateGroup& group, const std::vector<int>& locations) {
  QByteArray list;
  for (const int location : locations) {
    // Each URL ends with CRLF, the line end text/uri-list uses. A list of no locations is empty.
    list += FileUrlOf(group.FullPath(static_cast<std::size_t>(location))) + "\r\n";
  }
  return list;
}

QUrl FolderUrl(const DuplicateGroup& group, int location) {
  // In strict mode a malformed result leaves the URL invalid rather than repaired.
  return QUrl::fromEncoded(FileUrlOf(group.Folder(static_cast<std::size_t>(location))),
                           QUrl::StrictMode);
}

QString PathLines(const std::vector<std::string>& paths) {
  QStringList lines;
  for (const std::string& path : paths) lines << DisplayText(path);
  return lines.join(u'\n');
}

QByteArray PathUriList(const std::vector<std::string>& paths) {
  QByteArray list;
  for (const std::string& path : paths) list += FileUrlOf(path) + "\r\n";
  return list;
}

QUrl FolderPathUrl(const std::string& path) {
  return QUrl::fromEncoded(FileUrlOf(path), QUrl::StrictMode);
}

// The desktop opens a folder with the program set for inode/directory; where none is set (a
// desktop without its file manager, a bare window manager) opening fails without a word.
QString FolderNotOpenedText(const std::string& path) {
  // A free function has no tr(), so the text is translated in the "CopyPlaces" context.
  return QCoreApplication::translate("CopyPlaces",
                                     "The folder \"%1\" could not be opened: no file manager is "
                                     "set to open folders, or it did not start.\n\n"
                                     "Choose one in the desktop's settings (Default "
                                     "Applications), or set one with a command such as\n"
                                     "xdg-mime default org.gnome.Nautilus.desktop inode/directory\n"
                                     "(for GNOME Files; with KDE: org.kde.dolphin.desktop)")
      .arg(DisplayText(path));
}

}  // namespace corvane
