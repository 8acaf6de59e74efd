#include "ui/window/drive_list.h"

#include <QByteArray>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <optional>

namespace corvane {
namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// "file:///home/ann" or "file://localhost/home/ann"; other hosts and schemes are not ours.
std::optional<std::string> LocalPathOf(const QByteArray& uri) {
  static const QByteArray kScheme = QByteArrayLiteral("file:");
  if (!uri.startsWith(kScheme)) return std::nullopt;
  QByteArray rest = uri.mid(kScheme.size());
  if (rest.startsWith("//")) {
    const qsizetype slash = rest.indexOf('/', 2);
    const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
    if (slash < 0 || !(host.isEmpty() || host == "localhost")) return std::nullopt;
    rest = rest.mid(slash);
  }
  if (!rest.startsWith('/')) return std::nullopt;
  return QByteArray::fromPercentEncoding(rest).toStdString();
}

// Asks for no width of its own, so that every line is as wide as the list and no wider.
class LineWithinTheList : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {0, QStyledItemDelegate::sizeHint(option, index).height()};
  }
};

}  // namespace

std::vector<std::string> LocalPathsOf(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QByteArray& line : data.data(kUriList).split('\n')) {
    const QByteArray uri = line.trimmed();
    if (uri.isEmpty() || uri.startsWith('#')) continue;
    if (std::optional<std::string> path = LocalPathOf(uri)) paths.push_back(std::move(*path));
  }
  return paths;
}

DriveList::DriveList(QWidget* parent) : QListWidget(parent) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  // A long line is cut short in its middle, where the list ends, rather than scrolled sideways;
  // its hint holds the whole path.
  setTextElideMode(Qt::ElideMiddle);
  setItemDelegate(new LineWithinTheList(this));
}

void DriveList::dragEnterEvent(QDragEnterEvent* event) {
  if (LocalPathsOf(*event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DriveList::dragMoveEvent(QDragMoveEvent* event) {
  if (LocalPathsOf(*event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void DriveList::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = LocalPathsOf(*event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit FoldersDropped(paths);
}

void DriveList::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Delete)) {
    emit DeletePressed();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace corvane
