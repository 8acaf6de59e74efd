#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAbstractItemView;

namespace corvane {

// Opens a list's context menu from the keyboard (the Menu key, Shift+F10) on the list's current
// row, as a click there would: `open` gets the row's middle in the list's viewport. Without it
// the menu would open at a point of the list's frame, not of its rows.
class KeyboardMenu : public QObject {
  Q_OBJECT
 public:
  KeyboardMenu(QAbstractItemView* list, std::function<void(const QPoint&)> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* list_;
  std::function<void(const QPoint&)> open_;
};

}  // namespace corvane
