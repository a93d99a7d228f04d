/*
 * Checks that the math value types are trivially copyable and that Matrix4 is exactly sixteen
 * floats. It then covers Vector3's tolerance comparison, its arithmetic operators and
 * Vector4::SetProduct.
 */
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <vector>

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix3.h"
#include "Core/Math/Matrix4.h"
#include "Core/Math/Rect.h"
#include "Core/Math/Transform2D.h"
#include "Core/Math/Vector2.h"
#include "Core/Math/Vector3.h"
#include "Core/Math/Vector4.h"

namespace {

// Plain values on every hot path: copied as bytes, nothing owned.
static_assert(std::is_trivially_copyable_v<math::Vector2>);
static_assert(std::is_trivially_copyable_v<math::Vector3>);
static_assert(std::is_trivially_copyable_v<math::Vector4>);
static_assert(std::is_trivially_copyable_v<math::Rect>);
static_assert(std::is_trivially_copyable_v<math::Matrix3>);
static_assert(std::is_trivially_copyable_v<math::Transform2D>);
static_assert(std::is_trivially_copyable_v<math::Matrix4>);
static_assert(std::is_trivially_copyable_v<math::BoundingBox>);
// Matrix4 must be bare storage: no padding and no members beyond its sixteen floats.
static_assert(sizeof(math::Matrix4) == 16 * sizeof(float));

using math::Vector3;

TEST(Vector3Test, ToleranceTable) {
  struct Case {
    Vector3 a, b;
    bool equal;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Offsets of 0.0001 and 0.0002 per component compare equal. An offset of 0.001 on any single
  // component does not, and neither does a NaN.
  const std::vector<Case> cases = {
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1.0001f, 2, 3}, true},
      {{1, 2, 3}, {1, 2, 2.9999f}, true},
      {{0, 0, 0}, {0.0002f, -0.0002f, 0.0002f}, true},  // at most the tolerance
      {{1, 2, 3}, {1.001f, 2, 3}, false},
      {{1, 2, 3}, {1, 2.001f, 3}, false},
      {{1, 2, 3}, {1, 2, 3.001f}, false},
      {{1, 2, 3}, {1, nan, 3}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
    // Each pair is also compared reversed, so IsEqual must be symmetric.
    EXPECT_EQ(c.b.IsEqual(c.a), c.equal);
    // operator!= must be the exact negation of IsEqual, tolerance included.
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(Vector3Test, Arithmetic) {
  const Vector3 a{1, 2, 3}, b{0.5f, -4, 10};
  const Vector3 sum = a + b, difference = a - b;
  EXPECT_EQ(sum.x, 1.5f);
  EXPECT_EQ(sum.y, -2.0f);
  EXPECT_EQ(sum.z, 13.0f);
  EXPECT_EQ(difference.x, 0.5f);  // this minus other
  EXPECT_EQ(difference.y, 6.0f);
  EXPECT_EQ(difference.z, -7.0f);
  Vector3 c = a;
  c += b;
  // += must give the same result as binary +.
  EXPECT_FALSE(c != sum);
}

TEST(Vector4Test, SetProductTintsComponentWise) {
  math::Vector4 colour;
  // Each channel is the product of the matching channels, e.g. z = 0.25 * 2 = 0.5 and w = 0.8 *
  // 0.5 = 0.4. Halving is exact in float, so EXPECT_EQ holds.
  colour.SetProduct({1.0f, 0.5f, 0.25f, 0.8f}, {0.5f, 0.5f, 2.0f, 0.5f});
  EXPECT_EQ(colour.x, 0.5f);
  EXPECT_EQ(colour.y, 0.25f);
  EXPECT_EQ(colour.z, 0.5f);
  EXPECT_EQ(colour.w, 0.4f);
}

}  // namespace
