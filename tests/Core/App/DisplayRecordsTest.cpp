/*
 * Checks two kinds of display record: AspectRatio::Set reduces a width and height by their
 * greatest common divisor, zeros and the largest 32-bit width included, and MonitorList::Enumerate
 * copies a scripted window system's monitors or falls back to one virtual display.
 */
#include <gtest/gtest.h>

#include "Core/App/AspectRatio.h"
#include "Core/App/Win32/MonitorList.h"
#include "Platform/Window/ScriptedWindowSystem.h"

namespace {

TEST(AspectRatioTest, SetReducesByTheGreatestCommonDivisor) {
  struct Case {
    std::uint32_t width, height, ratioWidth, ratioHeight;
  };
  // gcd(0, 600) is 600, giving 0:1; 4294967295 is 3 times 1431655765, so a gcd of 3 gives
  // 1431655765:1.
  for (const Case& c : {Case{1024, 768, 4, 3}, Case{1366, 768, 683, 384}, Case{1920, 1080, 16, 9}, Case{7, 5, 7, 5},
                        Case{0, 0, 0, 0}, Case{0, 600, 0, 1}, Case{800, 0, 1, 0}, Case{4294967295u, 3, 1431655765u, 1}}) {
    app::AspectRatio ratio;
    ratio.Set(c.width, c.height);
    EXPECT_EQ(ratio.width, c.ratioWidth) << c.width << "x" << c.height;
    EXPECT_EQ(ratio.height, c.ratioHeight) << c.width << "x" << c.height;
  }
}

TEST(MonitorListTest, EnumerateTakesTheSystemsDisplaysOrOneVirtualDisplay) {
  platform::ScriptedWindowSystem system;
  // Each record gives position, size, work area and whether it is primary; the second display sits
  // right of the first and 200 above it.
  system.monitors = {{0, 0, 1920, 1080, 0, 0, 1920, 1040, true}, {1920, -200, 1280, 1024, 1920, -200, 1280, 1024, false}};
  app::MonitorList list;
  ASSERT_TRUE(list.Enumerate(&system));
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_TRUE(list.At(0)->primary);
  EXPECT_EQ(list.At(0)->workHeight, 1040);
  EXPECT_EQ(list.At(1)->x, 1920);
  EXPECT_EQ(list.At(1)->y, -200);
  EXPECT_FALSE(list.At(1)->primary);
  // An index past the last record gives null.
  EXPECT_EQ(list.At(2), nullptr);

  // A system that reports no display still gives the display fitting one to work with;
  // the earlier records are gone.
  system.monitors.clear();
  ASSERT_TRUE(list.Enumerate(&system));
  ASSERT_EQ(list.Count(), 1u);
  const app::MonitorInfo& only = *list.At(0);
  EXPECT_TRUE(only.primary);
  EXPECT_EQ(only.x, 0);
  EXPECT_EQ(only.width, 1024);
  EXPECT_EQ(only.height, 768);
  EXPECT_EQ(only.workWidth, 1024);
  EXPECT_EQ(only.workHeight, 768);
}

}  // namespace
