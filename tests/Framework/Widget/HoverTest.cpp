/*
 * Checks that pointer moves through a FrameManager move the hover flag from widget to widget, and
 * that they send hover and child-hover notices in a fixed order. A Scene builds one shown board
 * with two branches, and every widget in it notes only hover and childhover events. Each case puts
 * the pointer on one named spot, clears the log and moves to another. It then compares the log,
 * every widget's flags and the manager's hover frame. Drags get the same check, and so does a
 * chain of 300 nested widgets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::FrameManager;
using widget::Widget;
using widgettest::Board;
using widgettest::Log;
using widgettest::Probe;

// board (0, 0, 400, 400)
//   P (0, 0, 200, 200): A (0, 0, 50, 50), B (100, 0, 50, 50)
//   Q (200, 0, 200, 200): C (200, 0, 50, 50)
struct Scene {
  // The board is added to the manager before any child is attached, so the whole tree is built
  // inside a shown frame.
  Scene() {
    manager.AddFrame(&board, false, false, false);
    board.AttachChild(&P, nullptr);
    P.AttachChild(&A, nullptr);
    P.AttachChild(&B, nullptr);
    board.AttachChild(&Q, nullptr);
    Q.AttachChild(&C, nullptr);
    // Events outside these prefixes still run their actions and results but are left out of the
    // log.
    board.only = {"hover", "childhover"};
    for (Probe* p : {&P, &A, &B, &Q, &C}) p->only = {"hover", "childhover"};
    // Drops anything noted while the tree was being built, so each test starts from an empty log.
    log.clear();
  }
  // Every widget of the scene, board included, for the flag checks after each move.
  std::vector<Widget*> All() { return {&board, &P, &A, &B, &Q, &C}; }

  // Declared first so it exists before the widgets that keep a pointer to it, and is destroyed
  // after them; the manager, declared last, is destroyed first.
  Log log;
  Board board{"board", &log, 0, 0, 400, 400};
  Probe P{"P", &log, 0, 0, 200, 200};
  Probe A{"A", &log, 0, 0, 50, 50};
  Probe B{"B", &log, 100, 0, 50, 50};
  Probe Q{"Q", &log, 200, 0, 200, 200};
  Probe C{"C", &log, 200, 0, 50, 50};
  FrameManager manager;
};

// Each spot lies in the named widget and in none of its children: P's (75,100) falls between A (x
// 0..50) and B (x 100..150) and below both; Q's (300,100) is right of C (x 200..250); the board's
// (10,300) is below P and Q, which end at y 200; "outside" is past the board.
const std::map<std::string, math::Vector2> kSpots = {
    {"A", {10, 10}},  {"B", {110, 10}},  {"C", {210, 10}},      {"P", {75, 100}},
    {"Q", {300, 100}}, {"board", {10, 300}}, {"outside", {500, 500}},
};

TEST(HoverTest, HoverMovesAcrossSiblingsAndBranches) {
  struct Case {
    const char* from;
    const char* to;
    Log log;
  };
  // A widget that loses the pointer gets hover 0 before its ancestors get childhover 0; a widget
  // that gains it gets hover 1 before its ancestors, inner to outer. Ancestors shared by both ends
  // get no notice, so A to B is two entries because P stays child-hovered. A to P gives P
  // childhover 0 before its hover 1, and A to A gives nothing.
  const Case cases[] = {
      {"A", "B", {"A hover 0", "B hover 1"}},
      {"A", "C", {"A hover 0", "P childhover 0", "C hover 1", "Q childhover 1"}},
      {"A", "P", {"A hover 0", "P childhover 0", "P hover 1"}},
      {"P", "A", {"P hover 0", "A hover 1", "P childhover 1"}},
      {"C", "Q", {"C hover 0", "Q childhover 0", "Q hover 1"}},
      {"A", "outside", {"A hover 0", "P childhover 0", "board childhover 0"}},
      {"board", "A", {"board hover 0", "A hover 1", "P childhover 1", "board childhover 1"}},
      {"outside", "C", {"C hover 1", "Q childhover 1", "board childhover 1"}},
      {"A", "A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // A fresh scene for each case, so no hover state carries over from the case before.
    Scene scene;
    // The first move only sets the starting hover; clearing the log leaves just the transition to
    // compare.
    scene.manager.OnMouseMove(kSpots.at(c.from));
    scene.log.clear();
    scene.manager.OnMouseMove(kSpots.at(c.to));
    EXPECT_EQ(scene.log, c.log);

    // The flags agree with where the pointer is.
    Widget* target = scene.board.GetHoveredWidget();
    for (Widget* w : scene.All()) {
      EXPECT_EQ(w->IsHovered(), w == target);
      // Child-hovered exactly when the target is a strict descendant, and never when nothing is
      // hovered.
      EXPECT_EQ(w->IsChildHovered(), target && target != w && w->Contains(target));
    }
    // The board counts as the hover frame whenever any of its widgets is hovered.
    EXPECT_EQ(scene.manager.GetHoverFrame(), target ? &scene.board : nullptr);
  }
}

TEST(HoverTest, DragsMoveTheHoverAsMovesDo) {
  Scene scene;
  scene.manager.OnMouseDrag(kSpots.at("A"));
  scene.log.clear();
  scene.manager.OnMouseDrag(kSpots.at("C"));
  EXPECT_EQ(scene.log, (Log{"A hover 0", "P childhover 0", "C hover 1", "Q childhover 1"}));
}

// 300 probes, each 10x10 at the origin and nested one inside the next, so (5,5) lies in every one
// of them and the innermost is the deepest hit; "side" at (50,50) is a sibling of the chain's
// root.
TEST(HoverTest, AChainDeeperThanTwoHundredAndFiftySixWidgetsStaysConsistent) {
  constexpr int kDepth = 300;
  Log log;
  Board board("board", &log, 0, 0, 100, 100);
  std::vector<std::unique_ptr<Probe>> chain;
  Widget* parent = &board;
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(std::make_unique<Probe>("r" + std::to_string(i), &log, 0, 0, 10, 10));
    chain.back()->only = {"hover", "childhover"};
    parent->AttachChild(chain.back().get(), nullptr);
    parent = chain.back().get();
  }
  Probe side("side", &log, 50, 50, 10, 10);
  side.only = {"hover", "childhover"};
  board.only = {"hover", "childhover"};
  board.AttachChild(&side, nullptr);
  FrameManager manager;
  manager.AddFrame(&board, false, false, false);
  log.clear();

  manager.OnMouseMove({5, 5});
  EXPECT_EQ(board.GetHoveredWidget(), chain.back().get());
  // The board gets its child-hover notice once, however deep the hovered widget sits.
  EXPECT_EQ(std::count(log.begin(), log.end(), "board childhover 1"), 1);
  int childHovered = 0;
  for (const auto& w : chain) childHovered += w->IsChildHovered() ? 1 : 0;
  // The innermost widget is hovered rather than child-hovered, which leaves 299.
  EXPECT_EQ(childHovered, kDepth - 1);

  log.clear();
  manager.OnMouseMove({55, 55});
  EXPECT_EQ(board.GetHoveredWidget(), &side);
  EXPECT_EQ(log.size(), static_cast<std::size_t>(kDepth + 1));  // 1 hover off, 299 child hovers off, 1 on
  for (const auto& w : chain) EXPECT_FALSE(w->IsChildHovered() || w->IsHovered());
  // The board stays child-hovered across the move, so it gets no notice in the 301 entries.
  EXPECT_TRUE(board.IsChildHovered());
  // Takes the frame out of the manager and detaches every child before the locals are destroyed,
  // manager first and board last.
  manager.RemoveFrame(&board, false, false);
  board.RemoveAllChildren(false, false);
}

}  // namespace
