// Mouse events hit-tested into layer trees: one table of trees and points against the calls
// the listeners receive (listener, operation, hit layer, current layer, point, flags).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Render/Image.h"
#include "Framework/Layer/HitTest.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "tests/Framework/Layer/LayerTestSupport.h"

namespace {

using layer::Layer;
using math::Vector3;

// Default stream formatting prints 1.2f as "1.2" and whole values without decimals, as the
// expected log lines spell them.
std::string Num(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Declared ahead of Listener because Note writes into the scene's log and looks up its names.
struct Scene;

// Notes every call as "<listener> <operation> <argument> hit=<layer> cur=<layer> at=x,y
// below=<0|1>", then sets the state its table asks for (by hit layer) and returns `result`.
class Listener : public layer::HitTestListener {
 public:
  Listener(Scene* scene, std::string name) : mScene(scene), mName(std::move(name)) {}

  // Each override hands Note its operation name and an argument text: the button or wheel delta as
  // an integer, "-" where the event carries none.
  QSResultEnum OnMouseDown(const Vector3& p, int b) override { return Note("down", std::to_string(b), p); }
  QSResultEnum OnMouseUp(const Vector3& p, int b) override { return Note("up", std::to_string(b), p); }
  QSResultEnum OnMouseMove(const Vector3& p) override { return Note("move", "-", p); }
  QSResultEnum OnMouseDrag(const Vector3& p) override { return Note("drag", "-", p); }
  QSResultEnum OnMouseWheel(const Vector3& p, std::int16_t d) override { return Note("wheel", std::to_string(d), p); }
  // The child- operations are the ones an ancestor receives when a hit bubbles up to it.
  QSResultEnum OnChildMouseDown(const Vector3& p, int b) override { return Note("child-down", std::to_string(b), p); }
  QSResultEnum OnChildMouseUp(const Vector3& p, int b) override { return Note("child-up", std::to_string(b), p); }
  QSResultEnum OnChildMouseMove(const Vector3& p) override { return Note("child-move", "-", p); }
  QSResultEnum OnChildMouseDrag(const Vector3& p) override { return Note("child-drag", "-", p); }
  QSResultEnum OnChildMouseWheel(const Vector3& p, std::int16_t d) override {
    return Note("child-wheel", std::to_string(d), p);
  }

  // Keyed by the layer's name in Scene::names; a hit layer not listed leaves the state unchanged.
  std::map<std::string, int> stateByHit;  // state to set when that layer is the hit layer
  // Returned from every call, so one case can make a listener report an error.
  QSResultEnum result = QS_OK;

 private:
  QSResultEnum Note(const std::string& op, const std::string& arg, const Vector3& p);

  // Not owned: the scene owns every listener and outlives the hit test it records.
  Scene* mScene;
  std::string mName;
};

// Owns everything one case builds, so each loop pass starts from an empty tree and an empty log.
struct Scene {
  std::vector<std::unique_ptr<Layer>> layers;
  std::vector<std::unique_ptr<Listener>> listeners;
  std::vector<std::unique_ptr<render::Image>> images;
  std::map<const Layer*, std::string> names;
  std::vector<std::string> log;

  // Any pointer without a recorded name, a null one included, prints as "null".
  std::string Name(const Layer* l) const {
    const auto it = names.find(l);
    return it == names.end() ? "null" : it->second;
  }
  // With no parent the layer stays unattached: the root, or a layer that the case inserts by hand
  // later.
  template <class L>
  L* Add(Layer* parent, const std::string& name, std::unique_ptr<L> l) {
    L* raw = l.get();
    names[raw] = name;
    if (parent) parent->AddChild(raw);
    layers.push_back(std::move(l));
    return raw;
  }
  Layer* Plain(Layer* parent, const std::string& name) { return Add(parent, name, std::make_unique<Layer>()); }
  layer::RectHitLayer* Rect(Layer* parent, const std::string& name, float x, float y, float w, float h) {
    return Add(parent, name, std::make_unique<layer::RectHitLayer>(x, y, w, h));
  }
  // A 4 x 4 image opaque in its two left columns.
  layer::ImageLayer* Image(Layer* parent, const std::string& name) {
    images.push_back(std::make_unique<render::Image>(std::make_unique<layertest::RuleTexture>(4, 4, 2)));
    // The ImageLayer gets a raw pointer; the scene's images vector keeps the image alive for the
    // whole case.
    return Add(parent, name, std::make_unique<layer::ImageLayer>(images.back().get()));
  }
  // The mask defaults to 0 and is set before the listener is attached; the bubbling cases show it
  // decides which ancestors get child- calls.
  Listener* Listen(Layer* l, const std::string& name, std::uint32_t mask = 0) {
    listeners.push_back(std::make_unique<Listener>(this, name));
    listeners.back()->eventMask = mask;
    l->SetListener(listeners.back().get());
    return listeners.back().get();
  }
};

// The hit layer, current layer and handledBelow are fields the listener inherits, read here while
// the call is in progress.
QSResultEnum Listener::Note(const std::string& op, const std::string& arg, const Vector3& p) {
  mScene->log.push_back(mName + " " + op + " " + arg + " hit=" + mScene->Name(hitLayer) +
                        " cur=" + mScene->Name(currentLayer) + " at=" + Num(p.x) + "," + Num(p.y) +
                        " below=" + (handledBelow ? "1" : "0"));
  // The point handed in is the one the fields hold.
  EXPECT_TRUE(p.x == currentPoint.x || (p.x != p.x && currentPoint.x != currentPoint.x));
  // The state is written only when the hit layer is listed, so listeners without a table never
  // change it.
  if (const auto it = stateByHit.find(mScene->Name(hitLayer)); it != stateByHit.end()) state = it->second;
  return result;
}

enum class Kind { Down, Up, Move, Drag, Wheel };

// calls is the expected log in order, handled the flag expected afterwards, and result the
// expected return value.
struct Case {
  const char* name;
  std::function<Layer*(Scene&)> build;  // returns the root
  Vector3 point;
  Kind kind;
  std::vector<std::string> calls;
  bool handled;
  QSResultEnum result = QS_OK;
};

// Fixed arguments: button 1 for down, 3 for up, -120 for the wheel, which is why the logs read
// "down 1", "up 3" and "wheel -120".
QSResultEnum Send(Layer* root, const Vector3& p, Kind kind, bool& handled) {
  switch (kind) {
    case Kind::Down:
      return layer::HitTestMouseDown(root, p, layer::OnMouseDown{1}, handled);
    case Kind::Up:
      return layer::HitTestMouseUp(root, p, layer::OnMouseUp{3}, handled);
    case Kind::Move:
      return layer::HitTestMouseMove(root, p, layer::OnMouseMove{}, handled);
    case Kind::Drag:
      return layer::HitTestMouseDrag(root, p, layer::OnMouseDrag{}, handled);
    case Kind::Wheel:
      return layer::HitTestMouseWheel(root, p, layer::OnMouseWheel{-120}, handled);
  }
  // Reached only with a Kind outside the five listed.
  return QS_FAIL;
}

// root → A (rectangle 0,0 10 x 10, listener LA)
Layer* OneRect(Scene& s) {
  Layer* root = s.Plain(nullptr, "root");
  // Only A has a listener, so a point outside A produces no calls at all.
  s.Listen(s.Rect(root, "A", 0, 0, 10, 10), "LA");
  return root;
}

// root → A (0,0 10 x 10, LA), B above it (5,5 10 x 10, LB)
Layer* TwoOverlapping(Scene& s, int stateOfLB) {
  Layer* root = s.Plain(nullptr, "root");
  s.Listen(s.Rect(root, "A", 0, 0, 10, 10), "LA");
  // B is added after A and so is tried first; the two overlap on 5..10, so (7, 7) lies in both and
  // (12, 12) in B alone.
  Listener* lb = s.Listen(s.Rect(root, "B", 5, 5, 10, 10), "LB");
  // A negative state means LB has no table and leaves the state alone.
  if (stateOfLB >= 0) lb->stateByHit["B"] = stateOfLB;
  return root;
}

// root (LR) → P (plain, LP) → Q (plain, LQ) → A (rectangle, LA), with the masks given.
Layer* Chain(Scene& s, std::uint32_t maskR, std::uint32_t maskP, std::uint32_t maskQ, int stateOfLA) {
  Layer* root = s.Plain(nullptr, "root");
  s.Listen(root, "LR", maskR);
  Layer* p = s.Plain(root, "P");
  s.Listen(p, "LP", maskP);
  Layer* q = s.Plain(p, "Q");
  s.Listen(q, "LQ", maskQ);
  // The masks pick which of LQ, LP and LR receive child- calls once A is hit, and stateOfLA is the
  // state LA sets on that hit.
  Listener* la = s.Listen(s.Rect(q, "A", 0, 0, 10, 10), "LA");
  if (stateOfLA >= 0) la->stateByHit["A"] = stateOfLA;
  return root;
}

// Built once and kept for the program; halfPi is captured by the rotated-parent case.
const std::vector<Case>& Cases() {
  const float halfPi = std::numbers::pi_v<float> / 2.0f;
  static const std::vector<Case> cases = {
      {"inside a rectangle", OneRect, {5, 5, 0}, Kind::Down, {"LA down 1 hit=A cur=A at=5,5 below=0"}, true},
      {"left and top edges hit", OneRect, {0, 0, 0}, Kind::Down, {"LA down 1 hit=A cur=A at=0,0 below=0"}, true},
      {"right edge misses", OneRect, {10, 5, 0}, Kind::Down, {}, false},
      {"bottom edge misses", OneRect, {5, 10, 0}, Kind::Down, {}, false},
      {"each event reaches its own operation: up", OneRect, {1, 2, 0}, Kind::Up,
       {"LA up 3 hit=A cur=A at=1,2 below=0"}, true},
      {"each event reaches its own operation: move", OneRect, {1, 2, 0}, Kind::Move,
       {"LA move - hit=A cur=A at=1,2 below=0"}, true},
      {"each event reaches its own operation: drag", OneRect, {1, 2, 0}, Kind::Drag,
       {"LA drag - hit=A cur=A at=1,2 below=0"}, true},
      {"each event reaches its own operation: wheel", OneRect, {1, 2, 0}, Kind::Wheel,
       {"LA wheel -120 hit=A cur=A at=1,2 below=0"}, true},
      {"a hidden parent hides its visible children",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         Layer* p = s.Plain(root, "P");
         s.Listen(s.Rect(p, "A", 0, 0, 10, 10), "LA");
         // P alone is hidden and A keeps its own visibility, so the miss comes from the parent.
         p->SetVisible(false);
         return root;
       },
       {5, 5, 0}, Kind::Down, {}, false},
      {"a layer with hits switched off is skipped with its subtree",
       [](Scene& s) {
         Layer* root = OneRect(s);
         // The root's only child is A.
         root->GetChildren()[0]->SetHitEnabled(false);
         return root;
       },
       {5, 5, 0}, Kind::Down, {}, false},
      {"a plain layer is never itself hit; its child's hit goes to its listener",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         Layer* p = s.Plain(root, "P");
         // P at (20, 0) carries the point (25, 5) to (5, 5) in P's space, which falls inside A.
         p->SetPosition(20, 0);
         s.Listen(p, "LP");
         s.Rect(p, "A", 0, 0, 10, 10);
         return root;
       },
       {25, 5, 0}, Kind::Down, {"LP down 1 hit=A cur=P at=5,5 below=0"}, true},
      {"a listener-less layer's hit goes to the nearest ancestor's listener in its space",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         s.Listen(root, "LR");
         Layer* g = s.Plain(root, "G");
         // The listener sits on the root, so it is called with the point in root space, (105, 5),
         // not G's (5, 5).
         g->SetPosition(100, 0);
         s.Rect(g, "A", 0, 0, 10, 10);
         return root;
       },
       {105, 5, 0}, Kind::Down, {"LR down 1 hit=A cur=root at=105,5 below=0"}, true},
      {"no listener anywhere: nothing is hit",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         s.Rect(root, "A", 0, 0, 10, 10);
         return root;
       },
       {5, 5, 0}, Kind::Down, {}, false},
      {"an image is hit where its mask is opaque (half a pixel added once)",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         // The x of 1.2 plus half a pixel is 1.7, in opaque column 1; adding the half twice would
         // reach 2.2 in a clear column and miss.
         s.Listen(s.Image(root, "I"), "LI");
         return root;
       },
       {1.2f, 1, 0}, Kind::Down, {"LI down 1 hit=I cur=I at=1.2,1 below=0"}, true},
      {"an image is missed where its mask is clear",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         // The x of 1.6 plus half a pixel is 2.1, in clear column 2; without the half it would
         // stay in opaque column 1 and hit.
         s.Listen(s.Image(root, "I"), "LI");
         return root;
       },
       {1.6f, 1, 0}, Kind::Down, {}, false},
      {"children of a layer scaled to nothing in z are hit by x and y",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         Layer* k = s.Plain(root, "K");
         // A z scale of 0 has no inverse in z; the case expects the point still to map through by
         // x and y.
         k->SetScale({1, 1, 0});
         s.Listen(s.Rect(k, "A", 0, 0, 10, 10), "LA");
         return root;
       },
       {5, 5, 0}, Kind::Down, {"LA down 1 hit=A cur=A at=5,5 below=0"}, true},
      {"a point carried through a turned and scaled parent",
       [halfPi](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         Layer* r = s.Plain(root, "R");
         r->SetPosition(50, 50);
         r->SetRotationZ(halfPi);
         // The point (40, 60) is offset (-10, 10) from R, turning that back a quarter turn gives
         // (10, 10), and halving it gives (5, 5) inside A.
         r->SetScale(2, 2);
         s.Listen(s.Rect(r, "A", 0, 0, 10, 10), "LA");
         return root;
       },
       {40, 60, 0}, Kind::Down, {"LA down 1 hit=A cur=A at=5,5 below=0"}, true},
      {"a layer turned about x is missed, not hit at its origin",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         layer::RectHitLayer* t = s.Rect(root, "T", 0, 0, 10, 10);
         // The expected miss holds even at (0, 0), on the left and top edges that otherwise hit.
         t->SetRotation({0.5f, 0, 0});
         s.Listen(t, "LT");
         return root;
       },
       {0, 0, 0}, Kind::Down, {}, false},
      {"the topmost sibling is tried first",
       [](Scene& s) { return TwoOverlapping(s, -1); }, {7, 7, 0}, Kind::Down,
       {"LB down 1 hit=B cur=B at=7,7 below=0"}, true},
      {"state 1 lets the layer below be tested",
       [](Scene& s) { return TwoOverlapping(s, 1); }, {7, 7, 0}, Kind::Down,
       {"LB down 1 hit=B cur=B at=7,7 below=0", "LA down 1 hit=A cur=A at=7,7 below=0"}, true},
      {"state 1 with nothing below stays unhandled",
       [](Scene& s) { return TwoOverlapping(s, 1); }, {12, 12, 0}, Kind::Down,
       {"LB down 1 hit=B cur=B at=12,12 below=0"}, false},
      {"state 2 tests the listener's own layer instead of its remaining children",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         layer::RectHitLayer* p = s.Rect(root, "P", 0, 0, 20, 20);
         s.Listen(p, "LP")->stateByHit["A"] = 2;
         s.Listen(s.Rect(p, "B", 0, 0, 10, 10), "LB");
         // A is topmost and has no listener, so its hit goes to LP; state 2 then tests P itself
         // instead of B, so LB is never called.
         s.Rect(p, "A", 0, 0, 10, 10);
         return root;
       },
       {5, 5, 0}, Kind::Down,
       {"LP down 1 hit=A cur=P at=5,5 below=0", "LP down 1 hit=P cur=P at=5,5 below=0"}, true},
      {"state 2 on a layer without own bounds goes on below it",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         s.Listen(s.Rect(root, "B", 0, 0, 10, 10), "LB");
         Layer* p = s.Plain(root, "P");
         // Plain P has no bounds of its own, so state 2 goes on to the sibling B below it.
         s.Listen(p, "LP")->stateByHit["A"] = 2;
         s.Rect(p, "A", 0, 0, 10, 10);
         return root;
       },
       {5, 5, 0}, Kind::Down,
       {"LP down 1 hit=A cur=P at=5,5 below=0", "LB down 1 hit=B cur=B at=5,5 below=0"}, true},
      {"bubbles to each ancestor whose mask asks, nearest first, once",
       [](Scene& s) { return Chain(s, layer::kMaskMouseDown, layer::kMaskMouseDown, layer::kMaskMouseUp, -1); },
       {5, 5, 0}, Kind::Down,
       {"LA down 1 hit=A cur=A at=5,5 below=0", "LP child-down 1 hit=A cur=P at=5,5 below=1",
        "LR child-down 1 hit=A cur=root at=5,5 below=1"},
       true},
      {"bubbled copies say when nothing below handled it",
       [](Scene& s) { return Chain(s, 0, layer::kMaskMouseWheel, layer::kMaskMouseWheel, 1); }, {5, 5, 0},
       Kind::Wheel,
       {"LA wheel -120 hit=A cur=A at=5,5 below=0", "LQ child-wheel -120 hit=A cur=Q at=5,5 below=0",
        "LP child-wheel -120 hit=A cur=P at=5,5 below=0"},
       false},
      {"a listener's error ends the test and is returned",
       [](Scene& s) {
         Layer* root = TwoOverlapping(s, 1);
         // The last listener is LB; its error stops the test before A is tried, even though state
         // 1 would allow that.
         s.listeners.back()->result = static_cast<QSResultEnum>(9);
         return root;
       },
       {7, 7, 0}, Kind::Down, {"LB down 1 hit=B cur=B at=7,7 below=0"}, false, static_cast<QSResultEnum>(9)},
      {"a child re-parented after a hit test is hittable in its new place",
       [](Scene& s) {
         Layer* root = s.Plain(nullptr, "root");
         Layer* left = s.Plain(root, "left");
         Layer* right = s.Plain(root, "right");
         right->SetPosition(100, 0);
         layer::RectHitLayer* a = s.Rect(left, "A", 0, 0, 10, 10);
         s.Listen(a, "LA");
         bool handled = false;
         // Runs one hit test over the old tree so that the later send also covers a tree changed
         // after it was tested.
         EXPECT_EQ(layer::HitTestMouseMove(root, {5, 5, 0}, {}, handled), QS_OK);
         EXPECT_TRUE(handled);
         // Only the calls from the case's own send are compared.
         s.log.clear();
         right->AddChild(a);
         return root;
       },
       {105, 5, 0}, Kind::Down, {"LA down 1 hit=A cur=A at=5,5 below=0"}, true},
      {"a child inserted under a tested parent is hittable",
       [](Scene& s) {
         Layer* root = OneRect(s);
         bool handled = false;
         EXPECT_EQ(layer::HitTestMouseMove(root, {50, 50, 0}, {}, handled), QS_OK);
         // C is created unattached and inserted at index 0, the bottom; the earlier test at (50,
         // 50) missed, since A covers only 0..10.
         s.Listen(s.Rect(nullptr, "C", 40, 40, 20, 20), "LC");
         root->InsertChild(s.layers.back().get(), 0);
         return root;
       },
       {50, 50, 0}, Kind::Down, {"LC down 1 hit=C cur=C at=50,50 below=0"}, true},
  };
  return cases;
}

TEST(HitTestTest, TreesAndPointsToListenerCalls) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Scene scene;
    Layer* root = c.build(scene);
    // Starting from the opposite value means a send that never writes the flag fails the check.
    bool handled = !c.handled;
    EXPECT_EQ(Send(root, c.point, c.kind, handled), c.result);
    EXPECT_EQ(scene.log, c.calls);
    EXPECT_EQ(handled, c.handled);
  }
}

TEST(HitTestTest, DelegatesCopyTheParamInAndTheStateBackOnlyOnSuccess) {
  Scene scene;
  Layer* root = scene.Plain(nullptr, "root");
  Listener* l = scene.Listen(root, "L");
  // A is named "root", so LA sets state 2 when it is the hit layer.
  l->stateByHit["root"] = 2;
  layer::HitTestParam param;
  param.hitLayer = root;
  param.currentLayer = root;
  param.currentPoint = {3, 4, 0};
  param.listener = l;
  param.state = 0;
  // With bubbled set, the delegate calls the child- operation, which here also prints below=1.
  param.bubbled = true;
  param.handledBelow = true;
  EXPECT_EQ(layer::MouseUpDelegate().Invoke(param, layer::OnMouseUp{2}), QS_OK);
  EXPECT_EQ(param.state, 2);
  EXPECT_EQ(scene.log, std::vector<std::string>{"L child-up 2 hit=root cur=root at=3,4 below=1"});
  l->result = QS_FAIL;
  // On failure the state the listener set is not copied back: param keeps the 1 it was given,
  // though L sets 2.
  param.state = 1;
  param.bubbled = false;
  EXPECT_EQ(layer::MouseDownDelegate().Invoke(param, layer::OnMouseDown{1}), QS_FAIL);
  EXPECT_EQ(param.state, 1);
  // One delegate per event for the whole program.
  EXPECT_EQ(&layer::MouseDownDelegate(), &layer::MouseDownDelegate());
}

}  // namespace
