/*
 * Tests math::BoundingBox. An empty box holds min at FLT_MAX and max at -FLT_MAX, so the first
 * point or merge replaces both corners through the ordinary min and max. Merge, Reset and the
 * order of the eight corners are checked against fixed values.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Core/Math/BoundingBox.h"

namespace {

using math::BoundingBox;
using math::Vector3;

void ExpectSameVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

TEST(BoundingBoxTest, GrowsFromEmpty) {
  BoundingBox box;
  ExpectSameVector(box.min, {FLT_MAX, FLT_MAX, FLT_MAX});
  ExpectSameVector(box.max, {-FLT_MAX, -FLT_MAX, -FLT_MAX});

  // The first point is both corners, even a negative one.
  box.AddPoint({-1, -2, -3});
  ExpectSameVector(box.min, {-1, -2, -3});
  ExpectSameVector(box.max, {-1, -2, -3});
  // Each axis keeps its own extremes: y takes min -5 from this point and max -2 from the first.
  box.AddPoint({4, -5, 0});
  ExpectSameVector(box.min, {-1, -5, -3});
  ExpectSameVector(box.max, {4, -2, 0});

  // Merging an empty box changes nothing; merging into an empty box copies.
  const BoundingBox empty;
  BoundingBox merged = box;
  merged.Merge(empty);
  ExpectSameVector(merged.min, box.min);
  ExpectSameVector(merged.max, box.max);
  BoundingBox fresh;
  fresh.Merge(box);
  ExpectSameVector(fresh.min, box.min);
  ExpectSameVector(fresh.max, box.max);

  BoundingBox other;
  other.AddPoint({0, 10, -10});
  merged.Merge(other);
  ExpectSameVector(merged.min, {-1, -5, -10});
  ExpectSameVector(merged.max, {4, 10, 0});

  merged.Reset();
  ExpectSameVector(merged.min, empty.min);
  ExpectSameVector(merged.max, empty.max);
}

TEST(BoundingBoxTest, CornerTable) {
  BoundingBox box;
  box.AddPoint({1, 2, 3});
  box.AddPoint({4, 5, 6});
  // The corners are listed first at min y, then at max y, and x and z run through min-min,
  // min-max, max-max, max-min in that order.
  const std::vector<Vector3> corners = {
      {1, 2, 3}, {1, 2, 6}, {4, 2, 6}, {4, 2, 3}, {1, 5, 3}, {1, 5, 6}, {4, 5, 6}, {4, 5, 3},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Vector3 corner{-9, -9, -9};
    box.GetCorner(i, corner);
    ExpectSameVector(corner, corners[i]);
  }
  // An index outside 0 to 7, negative ones included, writes the zero vector over the output.
  for (int i : {8, 100, -1}) {
    SCOPED_TRACE(i);
    Vector3 corner{-9, -9, -9};
    box.GetCorner(i, corner);
    ExpectSameVector(corner, {0, 0, 0});
  }
}

}  // namespace
