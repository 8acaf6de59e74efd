#include "ui/window/mount_watcher.h"

#include <QSocketNotifier>
#include <memory>
#include <utility>

#include "engine/platform/mount_watch.h"

namespace corvane {
namespace {

// The system's mount list watched by the event loop: it shows an exceptional condition once
// after each change, which the event loop's own poll takes away.
class MountWatcher : public QObject {
 public:
  MountWatcher(QObject* owner, std::function<void()> changed) : QObject(owner) {
    if (watch_.Descriptor() < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(watch_.Descriptor(), QSocketNotifier::Exception);
    connect(notifier_.get(), &QSocketNotifier::activated, this,
            [changed = std::move(changed)] { changed(); });
  }

 private:
  platform::MountWatch watch_;
  // Goes before the descriptor it watches is closed.
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

void WatchMounts(QObject* owner, std::function<void()> changed) {
  new MountWatcher(owner, std::move(changed));  // the owner deletes it
}

}  // namespace corvane
