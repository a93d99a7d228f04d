#pragma once
// Paces the main loop: each pass is kept at least an interval after the previous one by
// sleeping out what is left of it. The clock and the sleep can be chosen, so that pacing is
// tested without waiting.

#include <functional>

namespace app {

// The shortest time between frames: 1/10 s while the window is unfocused or minimised
// (`idle`); else none when presenting waits for the display's vertical blank itself
// (`vsync`), and one refresh of the display otherwise (60 Hz when `refreshHz` is unknown, 0).
double FrameInterval(bool idle, bool vsync, int refreshHz);

class FramePacer {
 public:
  using Clock = std::function<double()>;               // seconds, never going back
  using Sleeper = std::function<void(double seconds)>;

  // Null: the system's high-resolution counter, and a sleep of the calling thread.
  explicit FramePacer(Clock clock = nullptr, Sleeper sleep = nullptr);

  // Ends a pass of the loop: sleeps until `interval` has passed since the previous pass
  // ended. A pass late by less than an interval keeps the cadence (the next one is shorter);
  // a later one starts it anew. No sleep is ever longer than one interval.
  void EndPass(double interval);

 private:
  Clock mClock;
  Sleeper mSleep;
  double mLast = 0.0;  // when the previous pass ended, by the schedule
  bool mStarted = false;
};

}  // namespace app
