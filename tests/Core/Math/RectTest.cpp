/*
 * Checks Rect::Union with a table, computing each case in both argument orders so the result must
 * be symmetric. Rects are x, y, width and height, and the union runs from the smaller corner to
 * the larger far edge. For example, {0,0,10,10} with {20,30,5,5} reaches x 25 and y 35, giving
 * {0,0,25,35}. Empty rectangles still contribute their corner.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Core/Math/Rect.h"

namespace {

using math::Rect;

TEST(RectTest, UnionTable) {
  struct Case {
    std::string name;
    Rect a, b, expected;
  };
  // In the last case big - 5 + 10 exceeds the int32 maximum, so the far edge needs a wider type on
  // the way. The width (big - 5 + 10) - (big - 8) = 13 still fits.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {
      {"disjoint", {0, 0, 10, 10}, {20, 30, 5, 5}, {0, 0, 25, 35}},
      {"overlapping", {5, 5, 10, 10}, {0, 8, 8, 20}, {0, 5, 15, 23}},
      {"one inside the other", {0, 0, 100, 100}, {10, 10, 5, 5}, {0, 0, 100, 100}},
      {"touching edges", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}},
      {"negative corner", {-10, -20, 5, 5}, {0, 0, 1, 1}, {-10, -20, 11, 21}},
      // An empty rectangle still counts with its corner.
      {"empty at the origin", {0, 0, 0, 0}, {10, 10, 5, 5}, {0, 0, 15, 15}},
      {"both empty", {3, 4, 0, 0}, {3, 4, 0, 0}, {3, 4, 0, 0}},
      // The far edge does not fit in 32 bits on the way; the width still does.
      {"far edge past int32", {big - 5, 0, 10, 1}, {big - 8, 0, 1, 1}, {big - 8, 0, 13, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Rect& u : {c.a.Union(c.b), c.b.Union(c.a)}) {
      EXPECT_EQ(u.x, c.expected.x);
      EXPECT_EQ(u.y, c.expected.y);
      EXPECT_EQ(u.width, c.expected.width);
      EXPECT_EQ(u.height, c.expected.height);
    }
  }
}

}  // namespace
