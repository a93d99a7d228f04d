// The main loop's pacing on a clock of its own: sleeps fill each pass up to its interval,
// late passes keep or restart the cadence, no sleep is ever longer than an interval, and a
// granted vsync counts only while the passes show that presents wait.
#include <gtest/gtest.h>

#include <vector>

#include "Core/App/FramePacer.h"

namespace {

// Time moves by the work of each pass and by the pacer's sleeps.
struct Timeline {
  double now = 0.0;
  std::vector<double> sleeps;
  bool clockStands = false;  // a sleep does not move the clock
  app::FramePacer Pacer() {
    return app::FramePacer([this] { return now; },
                           [this](double s) {
                             sleeps.push_back(s);
                             if (!clockStands) now += s;
                           });
  }
};

TEST(FramePacerTest, SleepsFillEachPassUpToItsInterval) {
  struct Case {
    const char* name;
    double interval;
    std::vector<double> work;    // of each pass, after the first pass ended at 0
    std::vector<double> sleeps;  // expected
  };
  const double f = 1.0 / 60.0;
  const std::vector<Case> cases = {
      {"quick passes", f, {0.005, 0.005, 0.005}, {f - 0.005, f - 0.005, f - 0.005}},
      {"slow passes", f, {0.030, 0.030}, {}},
      // Late by less than an interval: the next pass is shorter, and the cadence holds.
      {"one late pass", f, {0.005, f + 0.004, 0.005}, {f - 0.005, f - 0.004 - 0.005}},
      // Late by more: the cadence starts anew from there.
      {"one very late pass", f, {0.040, 0.005}, {f - 0.005}},
      {"unfocused", 0.1, {0.005, 0.005}, {0.095, 0.095}},
      {"no interval", 0.0, {0.001, 0.001}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline time;
    app::FramePacer pacer = time.Pacer();
    pacer.EndPass(c.interval);  // the first pass has nothing to keep apart from
    for (double work : c.work) {
      time.now += work;
      pacer.EndPass(c.interval);
    }
    ASSERT_EQ(time.sleeps.size(), c.sleeps.size());
    for (std::size_t i = 0; i < c.sleeps.size(); ++i) EXPECT_NEAR(time.sleeps[i], c.sleeps[i], 1e-9) << i;
  }
}

TEST(FramePacerTest, NoSleepIsLongerThanOneInterval) {
  // A clock that stands still, and an interval that shrinks from unfocused to focused.
  Timeline time;
  time.clockStands = true;
  app::FramePacer pacer = time.Pacer();
  for (double interval : {0.1, 0.1, 0.1, 1.0 / 60, 1.0 / 60}) pacer.EndPass(interval);
  ASSERT_EQ(time.sleeps.size(), 4u);
  EXPECT_DOUBLE_EQ(time.sleeps[0], 0.1);
  EXPECT_DOUBLE_EQ(time.sleeps[1], 0.1);
  EXPECT_DOUBLE_EQ(time.sleeps[2], 1.0 / 60);
  EXPECT_DOUBLE_EQ(time.sleeps[3], 1.0 / 60);
}

TEST(FramePacerTest, AGrantedVsyncIsTrustedWhilePresentsAreSeenToWait) {
  // Passes at 60 Hz with vsync granted: they last a refresh by themselves where presents wait
  // for the display, 2 ms where they do not. A judgement changes after 8 passes against it.
  const double f = 1.0 / 60.0;
  struct Phase {
    int passes;
    double work;
    bool idle = false;
    bool vsync = true;
  };
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    std::vector<double> sleeps;  // expected
    bool presentsWait;          // judged at the end
  };
  const std::vector<double> none;
  auto paced = [&](int n) { return std::vector<double>(static_cast<std::size_t>(n), f - 0.002); };
  auto idle = [&](int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.1 - 0.002); };
  auto join = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"presents wait", {{20, f}}, none, true},
      {"presents wait after a frame or two", {{2, 0.002}, {20, f}}, none, true},
      {"granted but not kept", {{20, 0.002}}, paced(13), false},
      {"vblank off, then on again", {{10, f}, {10, 0.002}, {10, f}}, paced(3), true},
      // Unfocused passes are paced as ever and judge nothing.
      {"unfocused", {{20, 0.002, true}}, idle(20), true},
      // Refused and granted again: trusted again.
      {"granted again", {{10, 0.002}, {1, 0.002, false, false}, {3, 0.002}}, join(paced(3), paced(1)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline time;
    app::FramePacer pacer = time.Pacer();
    pacer.EndFrame(false, true, 60);  // the first pass has nothing to keep apart from
    for (const Phase& phase : c.phases) {
      for (int i = 0; i < phase.passes; ++i) {
        time.now += phase.work;
        pacer.EndFrame(phase.idle, phase.vsync, 60);
      }
    }
    ASSERT_EQ(time.sleeps.size(), c.sleeps.size());
    for (std::size_t i = 0; i < c.sleeps.size(); ++i) EXPECT_NEAR(time.sleeps[i], c.sleeps[i], 1e-9) << i;
    EXPECT_EQ(pacer.PresentsWait(), c.presentsWait);
  }
}

TEST(FramePacerTest, TheIntervalFollowsFocusPresentsAndRefresh) {
  struct Case {
    bool idle;
    bool presentsWait;
    int refresh;
    double interval;
  };
  for (const Case& c : {Case{false, false, 60, 1.0 / 60}, Case{false, false, 144, 1.0 / 144},
                        Case{false, false, 0, 1.0 / 60}, Case{false, true, 60, 0.0}, Case{true, false, 144, 0.1},
                        Case{true, true, 60, 0.1}}) {
    EXPECT_DOUBLE_EQ(app::FrameInterval(c.idle, c.presentsWait, c.refresh), c.interval)
        << c.idle << " " << c.presentsWait << " " << c.refresh;
  }
}

}  // namespace
