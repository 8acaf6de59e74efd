#pragma once

#include <QListWidget>
#include <string>
#include <vector>

class QMimeData;

namespace corvane {

// The drive list, which also takes folders dropped from a file manager.
class DriveList : public QListWidget {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);

 signals:
  // The local paths of a drop, as bytes, in the order they were dragged.
  void FoldersDropped(const std::vector<std::string>& paths);
  // The Delete key, which removes folder lines.
  void DeletePressed();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The local paths that a drag carries, as bytes: read from the URL list's percent-encoding, so
// that a name which is not valid UTF-8 keeps its bytes.
std::vector<std::string> LocalPathsOf(const QMimeData& data);

}  // namespace corvane
