/*
 * Checks math::MoveTowards, which moves a float in place by a step towards a target and returns
 * whether it has arrived. A table of single calls pins the new value and the return separately. A
 * second test loops until arrival. The table fixes an asymmetry: a step that lands exactly on the
 * target returns false, while being already there or overshooting (which snaps to the target)
 * returns true.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Core/Math/MoveTowards.h"

namespace {

TEST(MoveTowardsTest, StepTable) {
  struct Case {
    std::string name;
    float value, step, target;
    float expected;
    bool arrived;
  };
  const std::vector<Case> cases = {
      {"already there", 2.0f, 0.5f, 2.0f, 2.0f, true},
      {"already there, step 0", 2.0f, 0.0f, 2.0f, 2.0f, true},
      {"up by a step", 0.0f, 0.25f, 1.0f, 0.25f, false},
      {"down by a step", 1.0f, 0.25f, 0.0f, 0.75f, false},
      {"would overshoot up: snaps", 0.9f, 0.25f, 1.0f, 1.0f, true},
      {"would overshoot down: snaps", -0.9f, 0.25f, -1.0f, -1.0f, true},
      {"exactly one step: moves, not yet arrived", 0.5f, 0.5f, 1.0f, 1.0f, false},
      {"step 0 never moves", 0.0f, 0.0f, 1.0f, 0.0f, false},
      {"negative step never moves", 0.0f, -0.25f, 1.0f, 0.0f, false},
      {"NaN step never moves", 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, false},
  };
  // Each case works on its own copy, because MoveTowards writes through its first argument.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = c.value;
    EXPECT_EQ(math::MoveTowards(value, c.step, c.target), c.arrived);
    EXPECT_EQ(value, c.expected);
  }
}

TEST(MoveTowardsTest, ReachesTheTargetWithoutPassingIt) {
  // The hover value of a button: 3 per second at 60 frames.
  float value = 0.0f;
  int calls = 0;
  // calls counts only the false returns. Twenty steps of 0.05 reach 1, and the call after an exact
  // landing is the one that reports arrival.
  while (!math::MoveTowards(value, 3.0f / 60.0f, 1.0f)) {
    // Caps the loop so that a MoveTowards that never reports arrival fails the test instead of
    // hanging.
    ASSERT_LT(++calls, 100);
    EXPECT_LE(value, 1.0f);
  }
  EXPECT_EQ(value, 1.0f);
  // The range 19 to 21 absorbs float error in summing 3/60 twenty times. A sum just short of 1
  // snaps one call later, and a sum just past 1 snaps one call earlier.
  EXPECT_GE(calls, 19);
  EXPECT_LE(calls, 21);
}

}  // namespace
