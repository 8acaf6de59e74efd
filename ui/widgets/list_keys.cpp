/*
 * Binds key combinations to commands on one list through an event filter; a matching key press
 * runs its command and is consumed.
 */
#include "ui/widgets/list_keys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace corvane {

ListKeys::ListKeys(QAbstractItemView* list) : QObject(list), list_(list) {
  list->installEventFilter(this);
}

void ListKeys::On(QKeyCombination key, std::function<void()> command) {
  commands_.emplace_back(key, std::move(command));
}

// Delete on the keypad is the same key.
bool ListKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only the keypad flag is cleared, so Shift, Ctrl and the other modifiers must match the binding
  // exactly.
  const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier,
                                static_cast<Qt::Key>(key->key()));
  // Bindings are tried in the order they were added, so a key bound twice runs only its first
  // command.
  for (const auto& [combination, command] : commands_) {
    if (combination == pressed) {
      command();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace corvane
