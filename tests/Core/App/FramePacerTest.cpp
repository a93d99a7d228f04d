// The main loop's pacing on a clock of its own: sleeps fill each pass up to its interval,
// late passes keep or restart the cadence, and no sleep is ever longer than an interval.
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

TEST(FramePacerTest, TheIntervalFollowsFocusVsyncAndRefresh) {
  struct Case {
    bool idle;
    bool vsync;
    int refresh;
    double interval;
  };
  for (const Case& c : {Case{false, false, 60, 1.0 / 60}, Case{false, false, 144, 1.0 / 144},
                        Case{false, false, 0, 1.0 / 60}, Case{false, true, 60, 0.0}, Case{true, false, 144, 0.1},
                        Case{true, true, 60, 0.1}}) {
    EXPECT_DOUBLE_EQ(app::FrameInterval(c.idle, c.vsync, c.refresh), c.interval)
        << c.idle << " " << c.vsync << " " << c.refresh;
  }
}

}  // namespace
