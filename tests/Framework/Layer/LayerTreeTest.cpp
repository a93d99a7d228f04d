// The layer tree: world transforms against an independent reference, drawing order and
// hooks, alpha, cached bounds through moves and re-parenting, and layers that go first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Core/Base/Delegate.h"
#include "Core/Base/SharedPtr.h"
#include "Core/Math/Matrix4.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "tests/Framework/Layer/LayerTestSupport.h"

namespace {

using layer::Layer;
using layertest::NamedLayer;
using math::Vector3;

// p carried through one layer's local transform into its parent's space: scale, rotation,
// translation.
Vector3 LocalToParent(const Layer& layer, Vector3 p) {
  // Scale, then rotation, then position. For example, scale (2, 1), z turn π/2 and position (3, 4)
  // take (1, 0) to (2, 0), then (0, 2), then (3, 6).
  const Vector3 s = layer.GetScale();
  p = {p.x * s.x, p.y * s.y, p.z * s.z};
  const Vector3 r = layer.GetRotation();
  // A turn about z alone is worked out in double with cos and sin, independent of Matrix4. Any
  // other turn falls back to Matrix4::SetRotation.
  if (r.x == 0.0f && r.y == 0.0f) {
    const double c = std::cos(double{r.z}), n = std::sin(double{r.z});
    p = {static_cast<float>(p.x * c - p.y * n), static_cast<float>(p.x * n + p.y * c), p.z};
  } else {
    math::Matrix4 rotation;
    rotation.SetRotation(r);
    rotation.TransformPoint(p);
  }
  return p + layer.GetPosition();
}

// Applies each layer's local transform from this one up through the root. It reads only the local
// setters and never the cached world transforms.
Vector3 LocalToWorld(const Layer& layer, Vector3 p) {
  for (const Layer* l = &layer; l; l = l->GetParent()) p = LocalToParent(*l, p);
  return p;
}

// The compact form applied as it stands, without its matrix: A (p + position) + post offset.
Vector3 ApplyCompact(const layer::Transform& t, const Vector3& p) {
  // In this form the position is added before the linear part, and the post offset after it.
  Vector3 q = p + t.GetPosition();
  // Scale is tested before rotation, so a compact form is taken to hold one or the other, never
  // both.
  if (t.IsScaled()) {
    q = {q.x * t.GetScale().x, q.y * t.GetScale().y, q.z * t.GetScale().z};
  } else if (t.IsRotated()) {
    math::Matrix4 rotation;
    rotation.SetRotation(t.GetRotation());
    rotation.TransformPoint(q);
  }
  return q + t.GetPostOffset();
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Random trees, drawn, then changed at random and drawn again: every world transform, in
// its compact form where it has one and as a matrix, maps points as the chain of local
// transforms does.
TEST(LayerTreeTest, WorldTransformsOfRandomTreesFollowTheLocalChain) {
  // A fixed seed gives the same trees on each run, so a failure can be reproduced from the traced
  // tree, round and layer.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> position(-10.0f, 10.0f), angle(-3.0f, 3.0f), factor(0.5f, 1.5f);
  std::uniform_int_distribution<int> pick(0, 9);
  int compactSeen = 0, matrixSeen = 0;
  for (int tree = 0; tree < 40; ++tree) {
    std::vector<std::unique_ptr<Layer>> layers;
    layers.push_back(std::make_unique<Layer>());
    // kind runs from 0 to 9. Below 8 the layer moves, and kind 0 also leaves the z = 0 plane.
    // Kinds 0, 3, 6 and 9 scale, with 3 mirroring y. Odd kinds turn about z, and 9 also about x,
    // so 3 and 9 mix scale with rotation.
    auto randomise = [&](Layer& l) {
      const int kind = pick(random);
      if (kind < 8) l.SetPosition({position(random), position(random), kind == 0 ? position(random) : 0.0f});
      if (kind % 3 == 0) l.SetScale({factor(random), kind == 3 ? -factor(random) : factor(random), 1.0f});
      if (kind % 2 == 1) l.SetRotation({kind == 9 ? angle(random) : 0.0f, 0.0f, angle(random)});
    };
    // Each new layer hangs under a randomly chosen earlier one, so layers[0] is the root of one
    // connected tree.
    for (int i = 1; i < 25; ++i) {
      layers.push_back(std::make_unique<Layer>());
      randomise(*layers.back());
      std::uniform_int_distribution<int> parent(0, i - 1);
      layers[static_cast<std::size_t>(parent(random))]->AddChild(layers.back().get());
    }
    for (int round = 0; round < 3; ++round) {
      // Drawing from the root is what brings every world transform up to date before they are
      // compared.
      ASSERT_EQ(layers[0]->DrawTree(nullptr), QS_OK);
      for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE("tree " + std::to_string(tree) + " round " + std::to_string(round) + " layer " +
                     std::to_string(i));
        layer::Transform& world = layers[i]->GetWorldTransform();
        for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{3, -2, 0}, Vector3{-1.5f, 4, 1}}) {
          const Vector3 expected = LocalToWorld(*layers[i], p);
          // The tolerance grows with the size of the expected point, since float error does.
          const float tolerance = 1e-4f * std::max(1.0f, std::fabs(expected.x) + std::fabs(expected.y));
          Vector3 byMatrix = p;
          world.GetMatrix().TransformPoint(byMatrix);
          ExpectNear(byMatrix, expected, tolerance);
          // Only a compact form can be checked by hand; matrix mode is covered by the matrix check
          // above.
          if (!world.IsMatrixMode()) ExpectNear(ApplyCompact(world, p), expected, tolerance);
        }
        (world.IsMatrixMode() ? matrixSeen : compactSeen)++;
      }
      // Move some layers, re-parent one: only their subtrees are stale.
      for (int n = 0; n < 5; ++n) randomise(*layers[1 + static_cast<std::size_t>(pick(random)) * 2]);
      // The re-parented layer is drawn from the last ten made.
      Layer* moved = layers[layers.size() - 1 - static_cast<std::size_t>(pick(random))].get();
      // Under one of its own descendants it is refused, and the tree stays a tree.
      layers[static_cast<std::size_t>(pick(random))]->AddChild(moved);
      // A refused or accepted move must never give the root a parent.
      ASSERT_EQ(layers[0]->GetParent(), nullptr);
    }
  }
  // 40 trees × 3 rounds × 25 layers give 3000 samples. Both forms must turn up often, or one path
  // goes untested.
  EXPECT_GT(compactSeen, 100);
  EXPECT_GT(matrixSeen, 100);
}

// Only scale meeting rotation, on one layer or down the chain, or a mirror forces matrix mode.
// Scale alone or rotation alone stays compact.
TEST(LayerTreeTest, WorldTransformStaysCompactUnlessScaleMeetsRotation) {
  struct Case {
    const char* name;
    Vector3 parentScale, parentRotation, childScale, childRotation;
    bool childMatrix;
  };
  const Case cases[] = {
      {"translated only", {1, 1, 1}, {}, {1, 1, 1}, {}, false},
      {"scaled only", {2, 2, 1}, {}, {1, 1, 1}, {}, false},
      {"rotated only", {1, 1, 1}, {0, 0, 0.5f}, {1, 1, 1}, {}, false},
      {"scale and rotation on one layer", {1, 1, 1}, {}, {2, 2, 1}, {0, 0, 0.5f}, true},
      {"scaled child of a rotated parent", {1, 1, 1}, {0, 0, 0.5f}, {2, 2, 1}, {}, true},
      {"mirrored", {1, 1, 1}, {}, {-1, 1, 1}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layer parent, child;
    parent.SetPosition(5, 6);
    parent.SetScale(c.parentScale);
    parent.SetRotation(c.parentRotation);
    child.SetPosition(1, 2);
    child.SetScale(c.childScale);
    child.SetRotation(c.childRotation);
    parent.AddChild(&child);
    ASSERT_EQ(parent.DrawTree(nullptr), QS_OK);
    EXPECT_EQ(child.GetWorldTransform().IsMatrixMode(), c.childMatrix);
  }
}

// Notes hook calls in the same log as the layers' draws.
struct HookRecorder {
  // Hooks are set only on NamedLayers, so the cast holds. preResult lets a test make the pre hook
  // fail.
  QSResultEnum Pre(render::Graphics*, Layer* l) {
    log->push_back("pre " + static_cast<NamedLayer*>(l)->name);
    return preResult;
  }
  QSResultEnum Post(render::Graphics*, Layer* l) {
    log->push_back("post " + static_cast<NamedLayer*>(l)->name);
    return QS_OK;
  }
  std::vector<std::string>* log;
  QSResultEnum preResult = QS_OK;
};

// Wraps a recorder method as a draw hook bound to that recorder.
layer::DrawHookPtr Hook(HookRecorder& recorder, QSResultEnum (HookRecorder::*method)(render::Graphics*, Layer*)) {
  return layer::DrawHookPtr(
      new base::MemberDelegate2<HookRecorder, render::Graphics*, Layer*, QSResultEnum>(&recorder, method));
}

// Inserting b at 1 puts it between a and c. Hooks sit on root, a and b only.
TEST(LayerTreeTest, DrawTreeOrderHooksAlphaAndHiddenSubtrees) {
  std::vector<std::string> log;
  HookRecorder recorder{&log};
  NamedLayer root("root", &log), a("a", &log), a1("a1", &log), b("b", &log), b1("b1", &log), c("c", &log);
  root.AddChild(&a);
  root.AddChild(&c);
  root.InsertChild(&b, 1);
  a.AddChild(&a1);
  b.AddChild(&b1);
  root.SetAlpha(0.5f);
  a.SetAlpha(0.5f);
  for (NamedLayer* l : {&root, &a, &b}) {
    l->SetPreDrawHook(Hook(recorder, &HookRecorder::Pre));
    l->SetPostDrawHook(Hook(recorder, &HookRecorder::Post));
  }
  b.SetVisible(false);
  ASSERT_EQ(root.DrawTree(nullptr), QS_OK);
  // Each layer runs pre hook, own draw, children, then post hook. Alpha multiplies down: 0.5 × 0.5
  // = 0.25 for a, which a1 inherits. Hidden b skips its hooks and its whole subtree.
  EXPECT_EQ(log, (std::vector<std::string>{"pre root", "draw root 0.500000", "pre a", "draw a 0.250000",
                                           "draw a1 0.250000", "post a", "draw c 0.500000", "post root"}));

  // The first failure ends the draw and is returned as it is.
  log.clear();
  b.SetVisible(true);
  b1.drawResult = static_cast<QSResultEnum>(7);
  // After b1 fails, the post hooks of b and root do not run, so b1's draw is the last line.
  EXPECT_EQ(root.DrawTree(nullptr), 7);
  EXPECT_EQ(log.back(), "draw b1 0.500000");
  log.clear();
  recorder.preResult = QS_FAIL;
  // A failing pre hook on the root stops it before its own draw.
  EXPECT_EQ(root.DrawTree(nullptr), QS_FAIL);
  EXPECT_EQ(log, std::vector<std::string>{"pre root"});
}

// Neither parent's transform changes, so only the move itself can make the child's world transform
// stale.
TEST(LayerTreeTest, ChildAddedUnderAnotherParentGetsItsNewWorldTransform) {
  Layer left, right, child;
  left.SetPosition(10, 0);
  right.SetPosition(0, 20);
  left.AddChild(&child);
  ASSERT_EQ(left.DrawTree(nullptr), QS_OK);
  ASSERT_EQ(right.DrawTree(nullptr), QS_OK);
  right.AddChild(&child);  // neither parent's own transform changed since its draw
  ASSERT_EQ(right.DrawTree(nullptr), QS_OK);
  Vector3 origin;
  child.GetWorldTransform().GetMatrix().TransformPoint(origin);
  // The child now inherits right's (0, 20) and none of left's (10, 0).
  ExpectNear(origin, {0, 20, 0}, 1e-6f);
  // AddChild took the child out of its old parent's list.
  EXPECT_TRUE(left.GetChildren().empty());
}

struct BoxCase {
  const char* name;
  std::function<void(Layer& root, Layer& mid, layer::RectHitLayer& leaf, Layer& other)> change;
  Vector3 min, max;  // the root's parent-space box after the change
};

// root → mid → leaf (rectangle 0,0 10 x 20), root → other (empty). Each case changes the
// tree after a first UpdateBounds; the root's box must follow.
TEST(LayerTreeTest, BoundsFollowScaleRotationMovesAndReparenting) {
  const float halfPi = std::numbers::pi_v<float> / 2.0f;
  // The leaf box is 10 x 20. Scaling the middle by (2, 3) gives 20 x 60. Mirroring x gives −10 to
  // 0. A quarter turn maps (x, y) to (−y, x), giving x −20 to 0 and y 0 to 10.
  const BoxCase cases[] = {
      {"unchanged", [](Layer&, Layer&, layer::RectHitLayer&, Layer&) {}, {0, 0, 0}, {10, 20, 0}},
      {"leaf moved", [](Layer&, Layer&, layer::RectHitLayer& leaf, Layer&) { leaf.SetPosition(5, 5); },
       {5, 5, 0}, {15, 25, 0}},
      {"leaf moved and its parent brought up to date on its own first",
       [](Layer&, Layer& mid, layer::RectHitLayer& leaf, Layer&) {
         // Bringing mid up to date alone first must not hide the change from the root.
         leaf.SetPosition(5, 5);
         mid.UpdateBounds();
       },
       {5, 5, 0}, {15, 25, 0}},
      {"middle scaled", [](Layer&, Layer& mid, layer::RectHitLayer&, Layer&) { mid.SetScale(2, 3); },
       {0, 0, 0}, {20, 60, 0}},
      {"middle mirrored", [](Layer&, Layer& mid, layer::RectHitLayer&, Layer&) { mid.SetScale(-1, 1); },
       {-10, 0, 0}, {0, 20, 0}},
      {"middle turned a quarter about z",
       [halfPi](Layer&, Layer& mid, layer::RectHitLayer&, Layer&) { mid.SetRotationZ(halfPi); },
       {-20, 0, 0}, {0, 10, 0}},
      {"root moved", [](Layer& root, Layer&, layer::RectHitLayer&, Layer&) { root.SetPosition(100, 200); },
       {100, 200, 0}, {110, 220, 0}},
      {"rectangle resized", [](Layer&, Layer&, layer::RectHitLayer& leaf, Layer&) { leaf.SetRect(-5, 0, 1, 1); },
       {-5, 0, 0}, {-4, 1, 0}},
      {"leaf re-parented under a moved sibling",
       [](Layer&, Layer&, layer::RectHitLayer& leaf, Layer& other) {
         // Under other at (50, 0) the leaf's box shifts to 50 to 60.
         other.SetPosition(50, 0);
         other.AddChild(&leaf);
       },
       {50, 0, 0}, {60, 20, 0}},
      {"leaf inserted under the root",
       [](Layer& root, Layer&, layer::RectHitLayer& leaf, Layer&) {
         // Moved to (−1, −1) under the root, the 10 x 20 leaf spans −1 to 9 and −1 to 19. Mid is
         // now empty.
         leaf.SetPosition(-1, -1);
         root.InsertChild(&leaf, 0);
       },
       {-1, -1, 0}, {9, 19, 0}},
      {"leaf removed", [](Layer&, Layer& mid, layer::RectHitLayer& leaf, Layer&) { mid.RemoveChild(&leaf); },
       {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
      {"leaf destroyed", [](Layer&, Layer&, layer::RectHitLayer& leaf, Layer&) { leaf.~RectHitLayer(); },
       {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    Layer root, mid, other;
    // Storage of its own so that the "destroyed" case can end it early.
    alignas(layer::RectHitLayer) unsigned char storage[sizeof(layer::RectHitLayer)];
    // Placement new lets one case end the leaf's life inside its change while the loop still owns
    // the storage.
    auto* leaf = new (storage) layer::RectHitLayer(0, 0, 10, 20);
    root.AddChild(&mid);
    root.AddChild(&other);
    mid.AddChild(leaf);
    // UpdateBounds reports true when it recomputed and false when nothing changed since.
    EXPECT_TRUE(root.UpdateBounds());
    EXPECT_FALSE(root.UpdateBounds());  // nothing changed since
    const bool destroyed = std::string(c.name) == "leaf destroyed";
    c.change(root, mid, *leaf, other);
    root.UpdateBounds();
    ExpectNear(root.GetParentBox().min, c.min, 1e-4f);
    ExpectNear(root.GetParentBox().max, c.max, 1e-4f);
    // Every case but "leaf destroyed" ends the leaf here, so each leaf is destroyed exactly once.
    if (!destroyed) leaf->~RectHitLayer();
  }
}

// The box after a turn about x and z must hold all four corners as Matrix4 turns them.
TEST(LayerTreeTest, BoxOfALayerTurnedAboutXHoldsItsTurnedCorners) {
  Layer root;
  layer::RectHitLayer leaf(0, 0, 10, 20);
  root.AddChild(&leaf);
  const Vector3 rotation{0.3f, 0, 0.2f};
  leaf.SetRotation(rotation);
  root.UpdateBounds();
  math::Matrix4 m;
  m.SetRotation(rotation);
  for (const Vector3 corner : {Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{0, 20, 0}, Vector3{10, 20, 0}}) {
    Vector3 p = corner;
    m.TransformPoint(p);
    const math::BoundingBox& box = root.GetParentBox();
    EXPECT_TRUE(box.min.x <= p.x + 1e-4f && p.x <= box.max.x + 1e-4f && box.min.y <= p.y + 1e-4f &&
                p.y <= box.max.y + 1e-4f && box.min.z <= p.z + 1e-4f && p.z <= box.max.z + 1e-4f);
  }
  // Turned about x, the flat rectangle's box has depth.
  EXPECT_GT(root.GetParentBox().max.z - root.GetParentBox().min.z, 1.0f);
}

// The z scale of 0 makes ParentToLocal divide by zero in z. That yields NaN, while x and y still
// round-trip.
TEST(LayerTreeTest, ParentToLocalUndoesTranslationRotationAndScale) {
  Layer l;
  l.SetPosition({3, 4, 0});
  l.SetRotationZ(0.7f);
  l.SetScale({2, 0.5f, 0});
  for (const Vector3 local : {Vector3{1, 2, 0}, Vector3{-3, 0.5f, 0}}) {
    const Vector3 back = l.ParentToLocal(LocalToParent(l, local));
    EXPECT_NEAR(back.x, local.x, 1e-4f);
    EXPECT_NEAR(back.y, local.y, 1e-4f);
    EXPECT_TRUE(std::isnan(back.z));  // zero z scale
  }
}

TEST(LayerTreeTest, LayersThatGoFirstLeaveNoDanglingLinks) {
  // A parent that goes leaves its children parentless and drawable on their own.
  auto parent = std::make_unique<Layer>();
  Layer a, b;
  parent->SetPosition(10, 10);
  parent->AddChild(&a);
  parent->AddChild(&b);
  ASSERT_EQ(parent->DrawTree(nullptr), QS_OK);
  parent.reset();
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), nullptr);
  // With its parent gone, a's world transform is its own, so its origin lands at 0 and not at the
  // old (10, 10).
  ASSERT_EQ(a.DrawTree(nullptr), QS_OK);
  Vector3 origin;
  a.GetWorldTransform().GetMatrix().TransformPoint(origin);
  ExpectNear(origin, {0, 0, 0}, 1e-6f);
  a.UpdateBounds();

  // A child that goes leaves its parent's list; the parent draws and bounds on.
  Layer root;
  auto child = std::make_unique<layer::RectHitLayer>(0, 0, 5, 5);
  Layer keep;
  root.AddChild(child.get());
  root.AddChild(&keep);
  root.UpdateBounds();
  // Destroying the child takes it out of root's list, leaving only keep.
  child.reset();
  EXPECT_EQ(root.GetChildren(), std::vector<Layer*>{&keep});
  EXPECT_EQ(root.DrawTree(nullptr), QS_OK);
  root.UpdateBounds();
  // Keep has no bounds, so the root's box is inverted, with min above max.
  EXPECT_GT(root.GetParentBox().min.x, root.GetParentBox().max.x);
}

// Counts destructions through the pointer it is given.
struct Counted {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() { ++*deaths; }
  int* deaths;
};

TEST(SharedPtrTest, CountedHandlesDeleteOnceAndResetToTheSameObjectKeepsIt) {
  int deaths = 0;
  base::SharedPtr<Counted> a(new Counted(&deaths));
  {
    base::SharedPtr<Counted> b = a;
    EXPECT_EQ(a.UseCount(), 2);
    // Resetting a handle to the object it already shares must not free it or change the count.
    b.Reset(b.Get());  // its own object: nothing happens
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(b.Get(), a.Get());
    EXPECT_EQ(a.UseCount(), 2);
  }
  EXPECT_EQ(a.UseCount(), 1);
  Counted* raw = a.Get();
  // As sole owner, resetting to its own object must keep it alive rather than delete it and hold a
  // dangling pointer.
  a.Reset(a.Get());
  EXPECT_EQ(a.Get(), raw);
  EXPECT_EQ(deaths, 0);
  base::SharedPtr<Counted> moved = std::move(a);
  // A moved-from handle is empty.
  EXPECT_FALSE(a);
  moved.Reset(new Counted(&deaths));
  EXPECT_EQ(deaths, 1);
  // Self-assignment must not drop the last reference.
  moved = moved;  // self-assignment keeps it
  EXPECT_EQ(deaths, 1);
  moved.Reset();
  EXPECT_EQ(deaths, 2);
  // An empty handle reports a use count of 0.
  EXPECT_EQ(moved.UseCount(), 0);
}

struct Adder {
  QSResultEnum Add(int a, int b) {
    sum += a + b;
    return QS_OK;
  }
  int sum = 0;
};
QSResultEnum Fails(int, int) { return QS_FAIL; }

// A member delegate reports its object and a method. A static delegate reports the function's
// address as its object and no method.
TEST(DelegateTest, MemberAndStaticDelegatesCallTheirTargets) {
  Adder adder;
  base::SharedPtr<base::Delegate2<int, int, QSResultEnum>> member(
      new base::MemberDelegate2<Adder, int, int, QSResultEnum>(&adder, &Adder::Add));
  base::SharedPtr<base::Delegate2<int, int, QSResultEnum>> plain(
      new base::StaticDelegate2<int, int, QSResultEnum>(&Fails));
  EXPECT_EQ(member->Invoke(2, 3), QS_OK);
  EXPECT_EQ(adder.sum, 5);
  EXPECT_EQ(member->GetObject(), &adder);
  EXPECT_NE(member->GetMethod(), nullptr);
  EXPECT_EQ(plain->Invoke(1, 1), QS_FAIL);
  EXPECT_EQ(plain->GetObject(), reinterpret_cast<const void*>(&Fails));
  EXPECT_EQ(plain->GetMethod(), nullptr);
}

}  // namespace
