#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Math/Matrix4.h"

namespace {

using math::Matrix4;
using math::Vector3;

constexpr float kHalfPi = 1.57079632679f;

Matrix4 FromElements(std::initializer_list<float> elements) {
  Matrix4 out(false);
  int i = 0;
  for (float e : elements) out.m[i++] = e;
  return out;
}

void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectMatrix(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

TEST(Matrix4Test, ConstructionIsDefined) {
  const Matrix4 byDefault;
  const Matrix4 identity(true);
  const Matrix4 zero(false);
  for (int i = 0; i < 16; ++i) {
    const float one = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(byDefault.m[i], one);
    EXPECT_EQ(identity.m[i], one);
    EXPECT_EQ(zero.m[i], 0.0f);
  }
}

TEST(Matrix4Test, RowVectorsWithTranslationInTheLastRow) {
  Matrix4 t;
  t.SetTranslation({10, 20, 30});
  EXPECT_EQ(t.m[12], 10.0f);
  EXPECT_EQ(t.m[13], 20.0f);
  EXPECT_EQ(t.m[14], 30.0f);
  t.Translate({1, 2, 3});
  Vector3 p{1, 1, 1};
  t.TransformPoint(p);
  EXPECT_EQ(p.x, 12.0f);
  EXPECT_EQ(p.y, 23.0f);
  EXPECT_EQ(p.z, 34.0f);

  // a x b: a acts first. Scale then translate keeps the translation unscaled; the other way
  // round scales it.
  Matrix4 s;
  s.SetScale({2, 3, 4});
  Vector3 out;
  (s * t).TransformPointTo({1, 1, 1}, out);
  EXPECT_EQ(out.x, 13.0f);
  EXPECT_EQ(out.y, 25.0f);
  EXPECT_EQ(out.z, 37.0f);
  (t * s).TransformPointTo({1, 1, 1}, out);
  EXPECT_EQ(out.x, 24.0f);
  EXPECT_EQ(out.y, 69.0f);
  EXPECT_EQ(out.z, 136.0f);

  // A point's w is taken as 1 and the result's w dropped: column 3 plays no part.
  Matrix4 w = t;
  w.m[3] = w.m[7] = w.m[11] = 5.0f;
  w.m[15] = 9.0f;
  w.TransformPointTo({1, 1, 1}, out);
  ExpectVector(out, {12, 23, 34}, 0.0f);
}

TEST(Matrix4Test, Products) {
  // Non-symmetric integer matrices, so the products are exact and any transposition shows.
  const Matrix4 a = FromElements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const Matrix4 b = FromElements({2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 2, 0, 0, 4, 0, 1});
  const Matrix4 ab = FromElements({5, 18, 7, 10, 17, 38, 19, 26, 29, 58, 31, 42, 41, 78, 43, 58});
  Matrix4 product(false);
  product.SetProduct(a, b);
  ExpectMatrix(product, ab, 0.0f);
  ExpectMatrix(a * b, ab, 0.0f);

  // Either operand may be the target.
  Matrix4 inPlace = a;
  inPlace *= b;
  ExpectMatrix(inPlace, ab, 0.0f);
  Matrix4 right = b;
  right.SetProduct(a, right);
  ExpectMatrix(right, ab, 0.0f);

  // Only b's upper 3x3 takes part; column 3 is a's, and a's translation row is multiplied too.
  const Matrix4 ab3 = FromElements({5, 2, 7, 4, 17, 6, 19, 8, 29, 10, 31, 12, 41, 14, 43, 16});
  Matrix4 product3(false);
  product3.SetProduct3x3(a, b);
  ExpectMatrix(product3, ab3, 0.0f);
  Matrix4 self3 = a;
  self3.SetProduct3x3(self3, b);
  ExpectMatrix(self3, ab3, 0.0f);
}

TEST(Matrix4Test, ScaleAndRotation) {
  // SetScale writes the diagonal only; Scale multiplies columns 0-2 of every row.
  Matrix4 s = FromElements({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  s.SetScale({-1, -2, -3});
  ExpectMatrix(s, FromElements({-1, 2, 3, 4, 5, -2, 7, 8, 9, 10, -3, 12, 13, 14, 15, 16}), 0.0f);
  s.Scale({2, 3, 4});
  ExpectMatrix(s, FromElements({-2, 6, 12, 4, 10, -6, 28, 8, 18, 30, -12, 12, 26, 42, 60, 16}), 0.0f);

  // Each axis alone: (pitch, yaw, roll) = (x, y, z).
  struct Case {
    std::string name;
    Vector3 angles, point, expected;
  };
  const std::vector<Case> cases = {
      {"roll about z", {0, 0, kHalfPi}, {1, 0, 0}, {0, 1, 0}},
      {"pitch about x", {kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"yaw about y", {0, kHalfPi, 0}, {1, 0, 0}, {0, 0, -1}},
      // Roll first, then pitch, then yaw: x -> y -> z -> x.
      {"roll pitch yaw", {kHalfPi, kHalfPi, kHalfPi}, {1, 0, 0}, {1, 0, 0}},
      {"roll pitch yaw on y", {kHalfPi, kHalfPi, kHalfPi}, {0, 1, 0}, {0, 0, 1}},  // y -> -x -> -x -> z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 r = FromElements({9, 9, 9, 7, 9, 9, 9, 7, 9, 9, 9, 7, 0, 0, 0, 1});
    r.SetRotation(c.angles);
    EXPECT_EQ(r.m[3], 7.0f);  // outside the 3x3: untouched
    EXPECT_EQ(r.m[11], 7.0f);
    Vector3 p = c.point;
    r.TransformPoint(p);
    ExpectVector(p, c.expected);
  }

  // The combined rotation is the product of the single-axis ones in that order.
  const Vector3 angles{0.3f, -1.1f, 0.7f};
  Matrix4 roll, pitch, yaw, all;
  roll.SetRotation({0, 0, angles.z});
  pitch.SetRotation({angles.x, 0, 0});
  yaw.SetRotation({0, angles.y, 0});
  all.SetRotation(angles);
  ExpectMatrix(all, roll * pitch * yaw);

  // Rotate acts after what is there, the translation row included.
  Matrix4 moved;
  moved.SetTranslation({1, 0, 0});
  moved.Rotate({0, 0, kHalfPi});
  Vector3 origin{0, 0, 0};
  moved.TransformPoint(origin);
  ExpectVector(origin, {0, 1, 0});
  EXPECT_EQ(moved.m[15], 1.0f);
}

}  // namespace
