/*
 * Catches a list's keyboard-triggered context-menu events and calls the stored opener at the
 * current row's centre in their place.
 */
#include "ui/widgets/keyboard_menu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <utility>

namespace corvane {

KeyboardMenu::KeyboardMenu(QAbstractItemView* list, std::function<void(const QPoint&)> open)
    : QObject(list), list_(list), open_(std::move(open)) {
  list->installEventFilter(this);
}

bool KeyboardMenu::eventFilter(QObject* watched, QEvent* event) {
  // Mouse-triggered menus and all other events pass through unchanged.
  if (watched != list_ || event->type() != QEvent::ContextMenu ||
      static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) {
    return QObject::eventFilter(watched, event);
  }
  const QModelIndex current = list_->currentIndex();
  QPoint place(-1, -1);  // off the rows, when there is no current row
  if (current.isValid()) {
    // Scrolling first makes the row visible, so the centre computed next lies inside the viewport.
    list_->scrollTo(current);
    place = list_->visualRect(current).center();
  }
  open_(place);
  // Returning true consumes the event, so it does not reach the list itself.
  return true;
}

}  // namespace corvane
