#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

#include "engine/index/duplicate_group.h"

namespace corvane {

// The full paths of the copies at the given locations, decoded for showing, one to a line.
QString CopyPathLines(const DuplicateGroup& group, const std::vector<int>& locations);

// The copies at the given locations as a text/uri-list: a file URL to a line, made from the
// paths' bytes, so that a file manager pastes exactly those files whatever their names.
QByteArray CopyUriList(const DuplicateGroup& group, const std::vector<int>& locations);

// A file URL of the folder that holds the copy at `location`. It is made from the folder's bytes,
// so that a folder whose name is not UTF-8 is still the one the file manager opens.
QUrl FolderUrl(const DuplicateGroup& group, int location);

// The same for paths of folders: their lines for showing, their text/uri-list, and the file URL
// of one of them.
QString PathLines(const std::vector<std::string>& paths);
QByteArray PathUriList(const std::vector<std::string>& paths);
QUrl FolderPathUrl(const std::string& path);

// Why a folder could not be shown in the file manager, and how to set one up.
QString FolderNotOpenedText(const std::string& path);

}  // namespace corvane
