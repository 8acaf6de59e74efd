#pragma once

// The longest wait between ticks of a 10 ms timer on the window's thread while it runs: it bounds
// how long any event waited.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

class TickGaps {
 public:
  TickGaps() {
    ticker_.setInterval(10);
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const qint64 gap = sinceTick_.nsecsElapsed();
      if (gap > kLongGapNs) {
        longGaps_.push_back({static_cast<double>(sinceStart_.nsecsElapsed() - gap) / 1e6,
                             static_cast<double>(gap) / 1e6});
      }
      longestNs_ = std::max(longestNs_, gap);
      sinceTick_.restart();
      ++ticks_;
    });
  }

  // Starts afresh.
  void Start() {
    longestNs_ = 0;
    ticks_ = 0;
    longGaps_.clear();
    sinceStart_.start();
    sinceTick_.start();
    ticker_.start();
  }
  void Stop() {
    ticker_.stop();
    longestNs_ = std::max(longestNs_, sinceTick_.nsecsElapsed());
  }
  // The gap so far, and a fresh start for the next phase: the event that made it has ended.
  double TakeLongestMs() {
    const double longest =
        static_cast<double>(std::max(longestNs_, sinceTick_.nsecsElapsed())) / 1e6;
    longestNs_ = 0;
    sinceTick_.restart();
    return longest;
  }
  double LongestMs() const { return static_cast<double>(longestNs_) / 1e6; }
  double TotalMs() const { return static_cast<double>(sinceStart_.nsecsElapsed()) / 1e6; }
  int Ticks() const { return ticks_; }
  // Where the gaps above 50 ms began, and how long they were, in ms.
  const std::vector<std::pair<double, double>>& LongGaps() const { return longGaps_; }

 private:
  static constexpr qint64 kLongGapNs = 50'000'000;

  QTimer ticker_;
  QElapsedTimer sinceStart_;
  QElapsedTimer sinceTick_;
  qint64 longestNs_ = 0;
  int ticks_ = 0;
  std::vector<std::pair<double, double>> longGaps_;
};
