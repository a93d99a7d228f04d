#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Core/Math/BoundingBox.h"

namespace {

using math::BoundingBox;
using math::Vector3;

void ExpectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

TEST(BoundingBoxTest, GrowsFromEmpty) {
  BoundingBox box;
  ExpectVector(box.min, {FLT_MAX, FLT_MAX, FLT_MAX});
  ExpectVector(box.max, {-FLT_MAX, -FLT_MAX, -FLT_MAX});

  // The first point is both corners, even a negative one.
  box.AddPoint({-1, -2, -3});
  ExpectVector(box.min, {-1, -2, -3});
  ExpectVector(box.max, {-1, -2, -3});
  box.AddPoint({4, -5, 0});
  ExpectVector(box.min, {-1, -5, -3});
  ExpectVector(box.max, {4, -2, 0});

  // Merging an empty box changes nothing; merging into an empty box copies.
  const BoundingBox empty;
  BoundingBox merged = box;
  merged.Merge(empty);
  ExpectVector(merged.min, box.min);
  ExpectVector(merged.max, box.max);
  BoundingBox fresh;
  fresh.Merge(box);
  ExpectVector(fresh.min, box.min);
  ExpectVector(fresh.max, box.max);

  BoundingBox other;
  other.AddPoint({0, 10, -10});
  merged.Merge(other);
  ExpectVector(merged.min, {-1, -5, -10});
  ExpectVector(merged.max, {4, 10, 0});

  merged.Reset();
  ExpectVector(merged.min, empty.min);
  ExpectVector(merged.max, empty.max);
}

TEST(BoundingBoxTest, CornerTable) {
  BoundingBox box;
  box.AddPoint({1, 2, 3});
  box.AddPoint({4, 5, 6});
  const std::vector<Vector3> corners = {
      {1, 2, 3}, {1, 2, 6}, {4, 2, 6}, {4, 2, 3}, {1, 5, 3}, {1, 5, 6}, {4, 5, 6}, {4, 5, 3},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Vector3 corner{-9, -9, -9};
    box.GetCorner(i, corner);
    ExpectVector(corner, corners[i]);
  }
  for (int i : {8, 100, -1}) {
    SCOPED_TRACE(i);
    Vector3 corner{-9, -9, -9};
    box.GetCorner(i, corner);
    ExpectVector(corner, {0, 0, 0});
  }
}

}  // namespace
