#pragma once

class QApplication;

namespace corvane {

struct HintTiming {
  int hidePauseMs = 20000;  // how long a hint stays up
  int pauseMs = 150;        // delay before the first hint over a control
};

// Gives every hint of the application these timings. Safe to call more than once.
void ApplyHintTiming(QApplication& application, const HintTiming& timing = {});

}  // namespace corvane
