// The layer transform: whatever form it keeps, it is the product of its steps in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Layer/Transform.h"

namespace {

// The three kinds of step are fed alike to a layer::Transform and a reference Matrix4.
enum class Op { Translate, Scale, Rotate };

struct Step {
  Op op;
  math::Vector3 v;
};

// Applying each step to both sides makes the reference the plain matrix product that the transform
// must match, whatever compact form it keeps internally.
void RunSteps(const std::vector<Step>& steps, layer::Transform& transform, math::Matrix4& reference) {
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Translate:
        transform.Translate(s.v);
        reference.Translate(s.v);
        break;
      case Op::Scale:
        transform.Scale(s.v);
        reference.Scale(s.v);
        break;
      case Op::Rotate:
        transform.Rotate(s.v);
        reference.Rotate(s.v);
        break;
    }
  }
}

// Elements are compared with an absolute tolerance of 1e-5, and the failing index is named.
void ExpectMatrix(const math::Matrix4& actual, const math::Matrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5) << "element " << i;
}

// The compact form applied to a point the way the draw path does: position, scale, post offset.
math::Vector3 Compact(const layer::Transform& t, math::Vector3 p) {
  p += t.GetPosition();
  // The scale multiplies the point only after the position has been added, so the form is (p +
  // position) * scale + post offset; a translation after a scale can only show up in the post
  // offset.
  if (t.IsScaled()) p = {p.x * t.GetScale().x, p.y * t.GetScale().y, p.z * t.GetScale().z};
  return p + t.GetPostOffset();
}

// kMirror is a negative x scale. kTurn rolls 0.5 radians about z and kTilt pitches 0.3 radians
// about x.
const math::Vector3 kMove{3, -4, 0}, kMove2{-1, 2, 5}, kDouble{2, 2, 1}, kStretch{3, 0.5f, 1}, kMirror{-1, 1, 1};
const math::Vector3 kTurn{0, 0, 0.5f}, kTilt{0.3f, 0, 0};

TEST(LayerTransformTest, EveryFormIsTheProductOfItsSteps) {
  struct Case {
    const char* label;
    std::vector<Step> steps;
    bool matrix, rotated, scaled;
  };
  // The flags show which steps force matrix mode: a rotation after a scale or after another
  // rotation, a scale after a translation that followed a scale, and a negative scale. The step
  // that forces the switch does not set its own flag, and later steps leave the flags as they
  // were, so "turned and scaled" stays rotated but not scaled.
  const std::vector<Case> cases = {
      {"nothing", {}, false, false, false},
      {"translations", {{Op::Translate, kMove}, {Op::Translate, kMove2}}, false, false, false},
      {"a scale alone", {{Op::Scale, kDouble}}, false, false, true},
      {"scales", {{Op::Scale, kDouble}, {Op::Scale, kStretch}}, false, false, true},
      {"moved, then scaled", {{Op::Translate, kMove}, {Op::Scale, kStretch}}, false, false, true},
      {"scaled, then moved", {{Op::Scale, kStretch}, {Op::Translate, kMove}, {Op::Translate, kMove2}}, false, false,
       true},
      {"moved, then turned", {{Op::Translate, kMove}, {Op::Rotate, kTurn}}, false, true, false},
      {"turned, then moved", {{Op::Rotate, kTurn}, {Op::Translate, kMove}}, false, true, false},
      {"tilted", {{Op::Rotate, kTilt}}, false, true, false},
      {"scaled and turned", {{Op::Scale, kDouble}, {Op::Rotate, kTurn}}, true, false, true},
      {"turned and scaled", {{Op::Rotate, kTurn}, {Op::Scale, kDouble}}, true, true, false},
      {"turned twice", {{Op::Rotate, kTurn}, {Op::Rotate, kTilt}}, true, true, false},
      {"scaled after a move that followed a scale",
       {{Op::Scale, kDouble}, {Op::Translate, kMove}, {Op::Scale, kStretch}}, true, false, true},
      {"mirrored", {{Op::Translate, kMove}, {Op::Scale, kMirror}}, true, false, false},
      {"everything after the matrix",
       {{Op::Scale, kDouble}, {Op::Rotate, kTurn}, {Op::Translate, kMove}, {Op::Scale, kStretch},
        {Op::Rotate, kTilt}},
       true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    layer::Transform transform;
    math::Matrix4 reference;
    RunSteps(c.steps, transform, reference);
    EXPECT_EQ(transform.IsMatrixMode(), c.matrix);
    EXPECT_EQ(transform.IsRotated(), c.rotated);
    EXPECT_EQ(transform.IsScaled(), c.scaled);
    // The full matrix must equal the reference in every case, compact or not.
    ExpectMatrix(transform.GetMatrix(), reference);
    // The draw path skips the matrix for compact transforms without a rotation.
    if (!c.matrix && !c.rotated) {
      // The origin checks the offsets alone; the second point also checks the scale.
      for (math::Vector3 p : {math::Vector3{0, 0, 0}, math::Vector3{7, -2, 1}}) {
        math::Vector3 expected = p;
        reference.TransformPoint(expected);
        const math::Vector3 actual = Compact(transform, p);
        EXPECT_NEAR(actual.x, expected.x, 1e-4);
        EXPECT_NEAR(actual.y, expected.y, 1e-4);
        EXPECT_NEAR(actual.z, expected.z, 1e-4);
      }
    }
  }
}

// With row vectors the left factor acts first, so self.Apply(other) must equal self's matrix times
// other's, other's steps coming after self's. All 25 pairs of sides are tried, including the empty
// side and one in matrix mode.
TEST(LayerTransformTest, ApplyAppendsTheOthersSteps) {
  const std::vector<std::vector<Step>> sides = {
      {},
      {{Op::Translate, kMove}},
      {{Op::Scale, kStretch}, {Op::Translate, kMove2}},
      {{Op::Translate, kMove2}, {Op::Rotate, kTurn}},
      {{Op::Scale, kDouble}, {Op::Rotate, kTilt}},  // matrix mode
  };
  for (std::size_t a = 0; a < sides.size(); ++a) {
    for (std::size_t b = 0; b < sides.size(); ++b) {
      SCOPED_TRACE("this " + std::to_string(a) + ", other " + std::to_string(b));
      layer::Transform self, other;
      math::Matrix4 selfMatrix, otherMatrix;
      RunSteps(sides[a], self, selfMatrix);
      RunSteps(sides[b], other, otherMatrix);
      self.Apply(other);
      ExpectMatrix(self.GetMatrix(), selfMatrix * otherMatrix);
    }
  }
  // Two compact translations and a scale stay compact.
  layer::Transform parent, child;
  parent.Translate(kMove);
  child.Translate(kMove2);
  child.Scale(kDouble);
  parent.Apply(child);
  // Translate, translate, scale is the same pattern as "moved, then scaled", so the parent stays
  // compact.
  EXPECT_FALSE(parent.IsMatrixMode());
}

TEST(LayerTransformTest, ResetGivesTheCompactIdentity) {
  layer::Transform transform;
  math::Matrix4 unused;
  RunSteps({{Op::Scale, kDouble}, {Op::Rotate, kTurn}, {Op::Translate, kMove}}, transform, unused);
  ASSERT_TRUE(transform.IsMatrixMode());
  // Reset must leave matrix mode and clear both flags, and the Translate afterwards must start
  // again from identity with no matrix left over.
  transform.Reset();
  EXPECT_FALSE(transform.IsMatrixMode() || transform.IsRotated() || transform.IsScaled());
  ExpectMatrix(transform.GetMatrix(), math::Matrix4());
  transform.Translate(kMove);
  math::Matrix4 moved;
  moved.Translate(kMove);
  ExpectMatrix(transform.GetMatrix(), moved);
}

}  // namespace
