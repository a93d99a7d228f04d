#pragma once
// Paces the main loop: each pass is kept at least an interval after the previous one by
// sleeping out what is left of it. The clock and the sleep can be chosen, so that pacing is
// tested without waiting.

#include <functional>

namespace app {

// The shortest time between frames: 1/10 s while the window is unfocused or minimised
// (`idle`); else none while presenting is seen to wait for the display's vertical blank
// itself (`presentsWait`), and one refresh of the display otherwise (60 Hz when `refreshHz`
// is unknown, 0).
double FrameInterval(bool idle, bool presentsWait, int refreshHz);

class FramePacer {
 public:
  using Clock = std::function<double()>;               // seconds, never going back
  using Sleeper = std::function<void(double seconds)>;

  // Null: the system's high-resolution counter, and a sleep of the calling thread.
  explicit FramePacer(Clock clock = nullptr, Sleeper sleep = nullptr);

  // Ends a pass of the main loop at the interval of FrameInterval. A swap interval the
  // driver grants (`vsync`) is not taken on trust: some drivers grant it and do not wait
  // (vertical blank turned off, virtual displays). Presents count as waiting while the passes
  // last most of a refresh by themselves, and each judgement holds until a run of passes
  // says otherwise. Passes while idle judge nothing.
  void EndFrame(bool idle, bool vsync, int refreshHz);
  // The judgement so far: with vsync, presents wait for the display (at first they are
  // taken to).
  bool PresentsWait() const { return mPresentsWait; }

  // Ends a pass of the loop: sleeps until `interval` has passed since the previous pass
  // ended. A pass late by less than an interval keeps the cadence (the next one is shorter);
  // a later one starts it anew. No sleep is ever longer than one interval.
  void EndPass(double interval);

 private:
  Clock mClock;
  Sleeper mSleep;
  double mLast = 0.0;       // when the previous pass ended, by the schedule
  double mPassStart = 0.0;  // when the pass now running began, after any sleep (EndFrame's)
  bool mStarted = false;
  bool mPresentsWait = true;
  int mContrary = 0;  // passes in a row that go against the judgement
};

}  // namespace app
