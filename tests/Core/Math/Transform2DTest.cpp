/*
 * Checks Transform2D, which accumulates translate, degree rotate, scale and radian rotate steps,
 * against a matrix product that Reference builds independently. A default transform stays in a
 * simple form, with translation, angle, scale and post offset held as parameters, until the
 * table's cases make it composed. MakeComposed forces composed mode from the start. The same steps
 * must give the same matrix in both modes. For a simple transform without rotation, FastPath must
 * also agree point by point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Math/MathFunctions.h"
#include "Core/Math/Transform2D.h"

namespace {

using math::Matrix3;
using math::Transform2D;
using math::Vector2;

// Rotate takes degrees and ApplyRotation takes radians, which is why Reference converts only
// Rotate.
enum class Op { Translate, Rotate, Scale, ApplyRotation };

// b is the y argument of Translate and Scale; Rotate and ApplyRotation read only a.
struct Step {
  Op op;
  float a;
  float b = 0.0f;
};

void Apply(Transform2D& t, const Step& s) {
  switch (s.op) {
    case Op::Translate: t.Translate(s.a, s.b); break;
    case Op::Rotate: t.Rotate(s.a); break;
    case Op::Scale: t.Scale(s.a, s.b); break;
    case Op::ApplyRotation: t.ApplyRotation(s.a); break;
  }
}

// The product the transform must equal: each step multiplied on the left, worked out here
// independently of the transform (rotation from double-precision trig).
Matrix3 Reference(const std::vector<Step>& steps) {
  Matrix3 m = Matrix3::Identity();
  for (const Step& s : steps) {
    Matrix3 op;
    switch (s.op) {
      case Op::Translate: op = Matrix3::Translation(s.a, s.b); break;
      case Op::Scale: op = Matrix3::Scaling(s.a, s.b); break;
      case Op::Rotate:
      case Op::ApplyRotation: {
        // Degrees are converted in double precision, so the reference does not share the
        // transform's own float rounding path.
        const double radians = s.op == Op::Rotate ? s.a * 3.14159265358979 / 180.0 : s.a;
        const auto c = static_cast<float>(std::cos(radians)), n = static_cast<float>(std::sin(radians));
        // Row-major rotation with sin in slot 1 and its negation in slot 3.
        // KnownPointsAndParameters fixes the sign: 90 degrees sends (10, 0) to (0, -10).
        op = {{c, n, 0, -n, c, 0, 0, 0, 1}};
        break;
      }
    }
    m = op.Multiply(m);
  }
  return m;
}

void ExpectNear(const Matrix3& actual, const Matrix3& expected, const char* what) {
  for (int i = 0; i < 9; ++i) {
    // Absolute near zero, relative for large values. An expected 512 allows 1e-4 * 513, about
    // 0.05.
    const float tolerance = 1e-4f * (1.0f + std::fabs(expected.m[i]));
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " element " << i;
  }
}

// What the draw path does for a simple transform without rotation, instead of the matrix.
Vector2 FastPath(const Transform2D& t, Vector2 p) {
  // Adds the translation, scales only if HasScale, then adds the post offset. It applies no
  // rotation, so it is compared only when HasRotation is false.
  p = {p.x + t.GetTranslation().x, p.y + t.GetTranslation().y};
  if (t.HasScale()) p = {p.x * t.GetScale().x, p.y * t.GetScale().y};
  return {p.x + t.GetPostOffset().x, p.y + t.GetPostOffset().y};
}

TEST(Transform2DTest, SimpleAndComposedMatchTheProduct) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    // Pins exactly which step sequences push a default transform out of the simple form, for
    // example a negative scale or a scale after a rotation.
    bool composed;  // the mode the default (simple) transform ends in
  };
  const std::vector<Case> cases = {
      {"identity", {}, false},
      {"translations add up", {{Op::Translate, 3, 4}, {Op::Translate, -1, 2}}, false},
      {"translate rotate translate", {{Op::Translate, 10, 0}, {Op::Rotate, 90}, {Op::Translate, 0, 5}}, false},
      {"rotations add up", {{Op::Translate, 2, 1}, {Op::Rotate, 30}, {Op::Rotate, 15}}, false},
      // A rotation after a post offset must turn the offset as well.
      {"rotate after post offset",
       {{Op::Rotate, 30}, {Op::Translate, 5, 0}, {Op::Rotate, 60}, {Op::Translate, 1, 1}},
       true},
      // A scale after a post offset must scale the offset (the centred-frame draw).
      {"scale translate scale translate",
       {{Op::Scale, 1.5f, 1.5f}, {Op::Translate, 100, -40}, {Op::Scale, 2, 0.5f}, {Op::Translate, 512, 384}},
       false},
      {"mirror after post offset", {{Op::Scale, 2, 2}, {Op::Translate, 7, 3}, {Op::Scale, -0.5f, 1}}, false},
      {"mirror x stays simple", {{Op::Scale, -1, 1}, {Op::Translate, 4, 4}}, false},
      {"mirror twice composes", {{Op::Scale, -1, 1}, {Op::Scale, -1, 1}}, true},
      {"negative scale composes", {{Op::Scale, -2, 1}}, true},
      {"negative y scale composes", {{Op::Scale, 1, -1}}, true},
      {"scale after translate composes", {{Op::Translate, 3, 0}, {Op::Scale, 2, 2}, {Op::Translate, 1, 0}}, true},
      {"scale after rotate composes", {{Op::Rotate, 45}, {Op::Scale, 2, 3}}, true},
      {"rotate after scale composes", {{Op::Scale, 2, 3}, {Op::Translate, 1, 2}, {Op::Rotate, 45}}, true},
      {"apply rotation on a fresh transform", {{Op::ApplyRotation, 0.5f}}, true},
      {"apply rotation between translations",
       {{Op::Translate, 3, 0}, {Op::ApplyRotation, 1.0f}, {Op::Translate, 0, 2}},
       true},
  };
  // The origin, both unit axes and a mixed point with a negative coordinate exercise translation,
  // each matrix column and the cross terms.
  const std::vector<Vector2> points = {{0, 0}, {1, 0}, {0, 1}, {-3.5f, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix3 expected = Reference(c.steps);

    Transform2D simple;
    for (const Step& s : c.steps) Apply(simple, s);
    EXPECT_EQ(simple.IsComposed(), c.composed);
    // The simple form never holds rotation and scale together; any sequence mixing them must
    // already be composed.
    EXPECT_FALSE(simple.HasRotation() && simple.HasScale() && !simple.IsComposed());
    if (!simple.IsComposed() && !simple.HasRotation()) {
      for (const Vector2& p : points) {
        const Vector2 want = expected.TransformPoint(p);
        const Vector2 got = FastPath(simple, p);
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
      }
    }
    ExpectNear(simple.GetMatrix(), expected, "simple");
    // Building the matrix clears the dirty flag, whereas a fresh transform starts dirty.
    EXPECT_FALSE(simple.IsDirty());

    Transform2D composed;
    composed.MakeComposed();
    for (const Step& s : c.steps) Apply(composed, s);
    EXPECT_TRUE(composed.IsComposed());
    // Checked before GetMatrix: in composed mode the steps leave the transform clean.
    EXPECT_FALSE(composed.IsDirty());
    ExpectNear(composed.GetMatrix(), expected, "composed");
  }
}

TEST(Transform2DTest, KnownPointsAndParameters) {
  // Translate(10, 0), Rotate(90), Translate(0, 5): (0, 0) -> (10, 0) -> (0, -10) -> (0, -5).
  Transform2D t;
  t.Translate(10, 0);
  t.Rotate(90);
  t.Translate(0, 5);
  // The rotation leaves the stored translation and post offset at their raw values, 10 and 5; the
  // angle is kept separately in radians.
  EXPECT_EQ(t.GetTranslation().x, 10.0f);
  EXPECT_EQ(t.GetPostOffset().y, 5.0f);
  EXPECT_FLOAT_EQ(t.GetAngle(), 3.1415927f / 2.0f);
  const Vector2 p = t.GetMatrix().TransformPoint({0, 0});
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, -5.0f, 1e-5f);

  // Translate after Scale goes to the post offset; a later scale carries it along.
  Transform2D s;
  s.Scale(2, 3);
  s.Translate(5, 7);
  EXPECT_EQ(s.GetTranslation().x, 0.0f);
  EXPECT_EQ(s.GetPostOffset().x, 5.0f);
  // The second scale multiplies the stored scale, (2,3) to (4,1.5), and also the post offset,
  // (5,7) to (10,3.5), while the transform stays simple.
  s.Scale(2, 0.5f);
  EXPECT_FALSE(s.IsComposed());
  EXPECT_EQ(s.GetScale().x, 4.0f);
  EXPECT_EQ(s.GetScale().y, 1.5f);
  EXPECT_EQ(s.GetPostOffset().x, 10.0f);
  EXPECT_EQ(s.GetPostOffset().y, 3.5f);
}

TEST(Transform2DTest, NewAndResetGiveTheIdentity) {
  const Matrix3 identity = Matrix3::Identity();
  Transform2D t;
  // A new transform is dirty until its matrix is first built, yet it still yields the identity.
  EXPECT_TRUE(t.IsDirty());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.GetMatrix().m[i], identity.m[i]);

  t.Scale(-3, 2);  // composed
  t.Translate(4, 4);
  // Reset must leave composed mode and drop the scale, not merely restore the identity matrix.
  t.Reset();
  EXPECT_FALSE(t.IsComposed());
  EXPECT_FALSE(t.HasScale());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.GetMatrix().m[i], identity.m[i]);
}

}  // namespace
