#pragma once

#include <QObject>
#include <functional>

namespace corvane {

// Calls `changed` from the event loop whenever a volume is mounted or unmounted, for as long as
// `owner` lives; never where the system cannot tell.
void WatchMounts(QObject* owner, std::function<void()> changed);

}  // namespace corvane
