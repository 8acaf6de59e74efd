#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QAbstractItemView;

namespace corvane {

// Commands on a list's keys, such as Delete on the selected rows: a key pressed while the list
// has the focus runs its command, and goes no further.
class ListKeys : public QObject {
  Q_OBJECT
 public:
  explicit ListKeys(QAbstractItemView* list);

  void On(QKeyCombination key, std::function<void()> command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAbstractItemView* list_;
  std::vector<std::pair<QKeyCombination, std::function<void()>>> commands_;
};

}  // namespace corvane
