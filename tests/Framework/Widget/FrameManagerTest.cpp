/*
 * Checks how FrameManager orders frames by kind, moves focus and hover, routes mouse, key and
 * touch input, applies queued additions and removals, draws, and clears everything at once. Each
 * test drives Board frames that write their events into one shared Log. Expectations compare that
 * log and the stack order, which Order prints, against fixed strings. Stack builds the boards and
 * a manager that is destroyed before them.
 */
#include "Framework/Widget/FrameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::FrameManager;
using widgettest::Board;
using widgettest::Log;
using widgettest::Probe;

// Prints the stack bottom to top as name plus kind, e.g. "b0 c1 a2" for normal b, on-top c and
// modal a. The cast holds only because every frame in these tests is a Board.
std::string Order(const FrameManager& manager) {
  std::string order;
  for (const FrameManager::Entry& entry : manager.GetFrames()) {
    if (!order.empty()) order += ' ';
    order += static_cast<Board*>(entry.frame)->name + std::to_string(entry.kind);
  }
  return order;
}

// Boards named a, b, c, ... covering (0, 0, 100, 100), shown through one manager.
struct Stack {
  // Board i is named 'a' + i, so Stack(3) gives a, b and c, each covering the same 100 by 100
  // square.
  explicit Stack(int count) {
    for (int i = 0; i < count; ++i) {
      boards.push_back(std::make_unique<Board>(std::string(1, static_cast<char>('a' + i)), &log, 0, 0, 100, 100));
    }
  }
  // Maps a letter to its board, e.g. 'c' to index 2.
  Board* operator[](char name) { return boards[static_cast<std::size_t>(name - 'a')].get(); }

  // Every board keeps a pointer to this log, so it must be declared before the boards.
  Log log;
  std::vector<std::unique_ptr<Board>> boards;
  // Declared last: goes first, telling the boards.
  FrameManager manager;
};

// Worked case "anbmcmdten": a and e are normal, d is on top, and b then c are modal. This gives
// "a0 e0 d1 b2 c2": each kind sits in its own band, and a new frame goes to the top of its band.
TEST(FrameManagerTest, FramesAreInsertedByKind) {
  struct Case {
    const char* steps;  // pairs of frame and kind: n normal, t on top, m modal
    const char* order;  // bottom to top, frame and kind
  };
  const Case cases[] = {
      {"anbn", "a0 b0"},
      {"atbn", "b0 a1"},
      {"ambncn", "b0 c0 a2"},
      {"ambnct", "b0 c1 a2"},
      {"anbmcmdten", "a0 e0 d1 b2 c2"},
      {"atbtcn", "c0 a1 b1"},
      {"ambm", "a2 b2"},
      {"ambtct", "b1 c1 a2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    Stack stack(5);
    for (const char* s = c.steps; *s; s += 2) {
      Board* frame = stack[s[0]];
      // In these tests AddFrame's second argument puts the frame on top, the third gives it focus
      // and the fourth defers the change to the next update.
      const QSResultEnum result = s[1] == 'm' ? stack.manager.ShowModal(frame, false)
                                              : stack.manager.AddFrame(frame, s[1] == 't', false, false);
      ASSERT_EQ(result, QS_OK);
    }
    EXPECT_EQ(Order(stack.manager), c.order);
  }
}

TEST(FrameManagerTest, FocusMovesWithTheseEvents) {
  struct Case {
    const char* name;
    std::vector<std::string> log;
    const char* focus;  // name of the focus frame, "" for none
  };
  // Each case runs on a fresh stack after its own preparation; the log is taken after it.
  struct Step {
    Case expected;
    std::function<void(Stack&)> prepare;
    std::function<void(Stack&)> act;
  };
  const std::vector<Step> steps = {
      {{"add with focus", {"a show", "a focus"}, "a"}, [](Stack&) {},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); }},
      {{"second frame takes the focus", {"b show", "a unfocus", "b focus"}, "b"},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); },
       [](Stack& s) { s.manager.AddFrame(s['b'], false, true, false); }},
      {{"add without focus", {"b show"}, "a"}, [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); },
       [](Stack& s) { s.manager.AddFrame(s['b'], false, false, false); }},
      {{"focus already on the frame", {"a show"}, "a"}, [](Stack& s) { s.manager.SetFocus(s['a']); },
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); }},
      {{"modal always takes it", {"b show", "a unfocus", "b focus"}, "b"},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); },
       [](Stack& s) { s.manager.ShowModal(s['b'], false); }},
      {{"removed focus frame gets no unfocus", {"a hide"}, ""},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); },
       [](Stack& s) { s.manager.RemoveFrame(s['a'], false, false); }},
      {{"press on nothing takes a normal focus", {"a unfocus"}, ""},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, true, false); },
       [](Stack& s) { s.manager.OnMouseDown({500, 500}, 1); }},
      {{"press on nothing leaves a modal focus", {}, "a"}, [](Stack& s) { s.manager.ShowModal(s['a'], false); },
       [](Stack& s) { s.manager.OnMouseDown({500, 500}, 1); }},
      {{"press on a frame focuses it", {"b unfocus", "a focus", "a down 1 5,5"}, "a"},
       [](Stack& s) {
         // b gets the focus but answers hits only at (50, 50, 10, 10), so a press at 5,5 falls
         // through to a.
         s.manager.AddFrame(s['a'], false, false, false);
         s.manager.AddFrame(s['b'], false, true, false);
         s['b']->SetHitRect(50, 50, 10, 10);
       },
       [](Stack& s) { s.manager.OnMouseDown({5, 5}, 1); }},
      {{"double click focuses too", {"a focus", "a down 1 5,5"}, "a"},
       [](Stack& s) { s.manager.AddFrame(s['a'], false, false, false); },
       [](Stack& s) { s.manager.OnMouseDoubleClick({5, 5}, 1); }},
  };
  // Each step gets its own two boards, so no focus or log state carries from one case to the next.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected.name);
    Stack stack(2);
    step.prepare(stack);
    stack.log.clear();
    step.act(stack);
    EXPECT_EQ(stack.log, step.expected.log);
    Board* focus = static_cast<Board*>(stack.manager.GetFocusFrame());
    EXPECT_EQ(focus ? focus->name : std::string(), step.expected.focus);
    // Checks that each board's own focus flag agrees with the manager's focus frame, not just the
    // name.
    for (auto& board : stack.boards) EXPECT_EQ(board->IsFocused(), board.get() == focus) << board->name;
  }
}

TEST(FrameManagerTest, AModalFrameKeepsPressesFromTheFramesBelow) {
  Stack stack(3);
  stack.manager.AddFrame(stack['a'], false, true, false);
  stack.manager.AddFrame(stack['b'], true, false, false);
  stack['c']->SetHitRect(50, 50, 10, 10);
  stack.manager.ShowModal(stack['c'], false);
  stack.log.clear();

  // None of these events reaches a or b below the modal frame, and the focus stays on c.
  EXPECT_EQ(stack.manager.OnMouseDown({5, 5}, 1), QS_OK);  // outside the modal frame
  EXPECT_EQ(stack.manager.OnMouseUp({5, 5}, 1), QS_OK);
  EXPECT_EQ(stack.manager.OnMouseWheel({5, 5}, 120), QS_OK);
  EXPECT_TRUE(stack.log.empty()) << stack.log.front();
  EXPECT_EQ(stack.manager.GetFocusFrame(), stack['c']);

  // Inside c's hit rectangle the press reaches c with its button and position.
  EXPECT_EQ(stack.manager.OnMouseDown({55, 55}, 3), QS_OK);
  EXPECT_EQ(stack.log, (Log{"c down 3 55,55"}));
}

TEST(FrameManagerTest, TheTopFrameThatHandlesAnEventEndsIt) {
  Stack stack(3);
  stack.manager.AddFrame(stack['a'], false, false, false);
  stack.manager.AddFrame(stack['b'], false, false, false);
  stack['c']->SetHitRect(50, 50, 10, 10);
  stack.manager.AddFrame(stack['c'], true, false, false);
  stack.log.clear();

  // c is on top but misses 5,5, so b, the highest frame that covers it, takes each event and a
  // never sees one.
  stack.manager.OnMouseUp({5, 5}, 1);
  // -120 as the input gives it reaches the handler as a signed 16-bit value.
  stack.manager.OnMouseWheel({5, 5}, -120);
  // The drag first hovers b, which is why "b hover 1" comes before "b drag".
  stack.manager.OnMouseDrag({6, 6});
  EXPECT_EQ(stack.log, (Log{"b up 1 5,5", "b wheel -120 5,5", "b hover 1", "b drag 6,6"}));
}

TEST(FrameManagerTest, DeferredChangesWaitForTheNextUpdateAdditionsFirst) {
  Stack stack(2);
  stack['a']->only = {"show", "hide"};
  stack['b']->only = {"show", "hide"};
  EXPECT_EQ(stack.manager.AddFrame(stack['a'], false, true, true), QS_OK);
  EXPECT_EQ(stack.manager.ShowModal(stack['b'], true), QS_OK);
  EXPECT_EQ(stack.manager.RemoveFrame(stack['a'], false, true), QS_OK);
  // Deferred requests change nothing yet: no frame is listed, no focus is set and nothing is
  // logged.
  EXPECT_TRUE(stack.manager.GetFrames().empty());
  EXPECT_EQ(stack.manager.GetFocusFrame(), nullptr);
  EXPECT_TRUE(stack.log.empty());

  EXPECT_EQ(stack.manager.Update(0.016f), QS_OK);
  // Queued additions run before queued removals, so a is shown and then hidden within the same
  // update.
  EXPECT_EQ(stack.log, (Log{"a show", "b show", "a hide"}));
  EXPECT_EQ(Order(stack.manager), "b2");
  EXPECT_EQ(stack.manager.GetFocusFrame(), stack['b']);
  EXPECT_EQ(stack.manager.GetAddQueueSize(), 0u);
  EXPECT_EQ(stack.manager.GetRemoveQueueSize(), 0u);
}

TEST(FrameManagerTest, RequestsMadeByHandlersDuringAnUpdateWaitForTheNextOne) {
  Stack stack(3);
  for (auto& board : stack.boards) board->only = {"show", "hide", "update"};
  // a's first show queues b; b's update removes b and queues c; c is shown an update later.
  stack['a']->actions["show"] = [&] { return stack.manager.AddFrame(stack['b'], false, false, true); };
  stack['b']->actions["update"] = [&] {
    stack.manager.RemoveFrame(stack['b'], false, true);
    return stack.manager.AddFrame(stack['c'], false, false, true);
  };
  stack.manager.AddFrame(stack['a'], false, false, true);

  ASSERT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(stack.log, (Log{"a show"}));
  EXPECT_EQ(Order(stack.manager), "a0");
  EXPECT_EQ(stack.manager.GetAddQueueSize(), 1u);

  stack.log.clear();
  ASSERT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(stack.log, (Log{"a update", "b show"}));
  EXPECT_EQ(Order(stack.manager), "a0 b0");

  stack.log.clear();
  ASSERT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(stack.log, (Log{"a update", "b update", "c show", "b hide"}));
  EXPECT_EQ(Order(stack.manager), "a0 c0");
}

TEST(FrameManagerTest, AnErrorInAQueueKeepsTheRestAndAppliesNothingTwice) {
  Stack stack(4);
  for (auto& board : stack.boards) board->only = {"show", "hide"};
  stack['b']->results["show"] = QS_FAIL;
  stack.manager.AddFrame(stack['a'], false, false, true);
  stack.manager.AddFrame(stack['b'], false, false, true);
  stack.manager.AddFrame(stack['c'], false, false, true);

  // b's failed show makes the whole update fail. a and b stay listed, and c is left queued, not
  // dropped.
  EXPECT_EQ(stack.manager.Update(0), QS_FAIL);
  EXPECT_EQ(Order(stack.manager), "a0 b0");
  EXPECT_EQ(stack.manager.GetAddQueueSize(), 1u);

  stack['b']->results.clear();
  // d goes behind the still-queued c, so queue order is kept across updates.
  stack.manager.AddFrame(stack['d'], false, false, true);  // a newer request stays behind c
  EXPECT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(Order(stack.manager), "a0 b0 c0 d0");

  // The same on the removal side: a's hide fails, b is removed at the next update only.
  stack['a']->results["hide"] = QS_FAIL;
  stack.manager.RemoveFrame(stack['a'], false, true);
  stack.manager.RemoveFrame(stack['b'], false, true);
  // a's failed hide ends the update with b's removal still queued. The next update removes only b,
  // and a stays listed because its failed request is not run again.
  EXPECT_EQ(stack.manager.Update(0), QS_FAIL);
  EXPECT_EQ(stack.manager.GetRemoveQueueSize(), 1u);
  stack['a']->results.clear();
  EXPECT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(Order(stack.manager), "a0 c0 d0");
}

TEST(FrameManagerTest, RemovalsOfAbsentFramesAndRepeatedRequests) {
  Stack stack(2);
  stack.manager.AddFrame(stack['a'], false, false, false);
  stack['a']->only = {"move", "hide"};
  stack.manager.OnMouseMove({7, 8});
  stack.log.clear();

  // Not listed: 1, after the mouse position was sent again.
  EXPECT_EQ(stack.manager.RemoveFrame(stack['b'], false, false), QS_FAIL);
  EXPECT_EQ(stack.log, (Log{"a move 7,8"}));
  // Shown twice is refused instead of listing the frame twice.
  EXPECT_EQ(stack.manager.AddFrame(stack['a'], true, false, false), QS_FAIL);
  EXPECT_EQ(Order(stack.manager), "a0");

  // Two closes of one frame in one frame become one removal.
  stack.log.clear();
  // Two deferred removals of the same frame merge into one queue entry, so hide runs once.
  stack.manager.RemoveFrame(stack['a'], false, true);
  stack.manager.RemoveFrame(stack['a'], false, true);
  EXPECT_EQ(stack.manager.GetRemoveQueueSize(), 1u);
  EXPECT_EQ(stack.manager.Update(0), QS_OK);
  EXPECT_EQ(stack.log, (Log{"a hide"}));
  EXPECT_TRUE(stack.manager.GetFrames().empty());
}

TEST(FrameManagerTest, HoverFollowsTheStackAfterARemoval) {
  Stack stack(2);
  stack.manager.AddFrame(stack['a'], false, false, false);
  stack.manager.AddFrame(stack['b'], false, false, false);
  for (auto& board : stack.boards) board->only = {"hover"};
  stack.log.clear();
  stack.manager.OnMouseMove({5, 5});
  EXPECT_EQ(stack.log, (Log{"b hover 1"}));
  EXPECT_EQ(stack.manager.GetHoverFrame(), stack['b']);

  stack.log.clear();
  // Removing the hovered frame moves the hover at once to the frame now under the last mouse
  // position.
  stack.manager.RemoveFrame(stack['b'], false, false);
  EXPECT_EQ(stack.log, (Log{"a hover 1"}));
  EXPECT_EQ(stack.manager.GetHoverFrame(), stack['a']);

  // Leaving every frame clears the hover.
  stack.log.clear();
  // A move outside every frame un-hovers a and clears both the manager's hover frame and a's
  // hovered widget.
  stack.manager.OnMouseMove({500, 5});
  EXPECT_EQ(stack.log, (Log{"a hover 0"}));
  EXPECT_EQ(stack.manager.GetHoverFrame(), nullptr);
  EXPECT_EQ(stack['a']->GetHoveredWidget(), nullptr);
}

TEST(FrameManagerTest, KeysGoToTheFocusFrameOnly) {
  Stack stack(2);
  stack.manager.AddFrame(stack['a'], false, false, false);
  stack.manager.AddFrame(stack['b'], false, false, false);
  Probe child("child", &stack.log, 0, 0, 10, 10);
  stack['a']->AttachChild(&child, nullptr);
  stack.log.clear();

  // No focus: dropped.
  EXPECT_EQ(stack.manager.OnKeyDown(65), QS_OK);
  EXPECT_TRUE(stack.log.empty());

  stack.manager.SetFocus(stack['a']);
  stack.log.clear();
  // A made-up result code checks that OnKeyUp passes on the handler's result unchanged.
  stack['a']->results["keyup 66"] = static_cast<QSResultEnum>(7);
  EXPECT_EQ(stack.manager.OnKeyDown(65), QS_OK);
  EXPECT_EQ(stack.manager.OnKeyUp(66), 7);  // the handler's own code comes back
  EXPECT_EQ(stack.manager.OnChar(L'x'), QS_OK);
  EXPECT_EQ(stack.log, (Log{"a keydown 65", "a keyup 66", "a char 120"}));
  // The child is a local destroyed before the stack, so it is detached first to leave a with no
  // pointer to it.
  stack['a']->RemoveChild(&child);
}

TEST(FrameManagerTest, TouchIsAPressADragAndARelease) {
  Stack stack(1);
  stack.manager.AddFrame(stack['a'], false, false, false);
  stack['a']->only = {"down", "drag", "up"};
  stack.log.clear();
  const input::TouchPoint points[] = {{1, 10, 20}, {2, 90, 90}};
  // Two points go down but only one press is logged, at the first point's position.
  EXPECT_EQ(stack.manager.OnTouchDown(points, 2), QS_OK);
  EXPECT_EQ(stack.manager.OnTouchMove(points + 1, 1), QS_OK);
  EXPECT_EQ(stack.manager.OnTouchUp(points + 1, 1), QS_OK);
  EXPECT_EQ(stack.manager.OnTouchUp(points, 0), QS_OK);  // no point: nothing
  EXPECT_EQ(stack.log, (Log{"a down 1 10,20", "a drag 90,90", "a up 1 90,90"}));
  // The touch release also updates the last mouse position.
  EXPECT_EQ(stack.manager.GetLastMousePosition().x, 90.0f);
}

TEST(FrameManagerTest, FramesDrawBottomToTopAndTheFirstErrorEndsTheDraw) {
  Stack stack(3);
  stack.manager.ShowModal(stack['a'], false);
  stack.manager.AddFrame(stack['b'], true, false, false);
  stack.manager.AddFrame(stack['c'], false, false, false);
  for (auto& board : stack.boards) board->only = {"predraw", "postdraw"};
  stack.log.clear();
  EXPECT_EQ(stack.manager.Draw(nullptr), QS_OK);
  // c is normal, b on top and a modal, so drawing runs bottom to top, and each frame runs predraw
  // and postdraw before the next frame starts.
  EXPECT_EQ(stack.log, (Log{"c predraw", "c postdraw", "b predraw", "b postdraw", "a predraw", "a postdraw"}));

  stack.log.clear();
  stack['b']->results["predraw"] = QS_FAIL;
  EXPECT_EQ(stack.manager.Draw(nullptr), QS_FAIL);
  // b's failed predraw ends the draw: b gets no postdraw and a is not drawn.
  EXPECT_EQ(stack.log, (Log{"c predraw", "c postdraw", "b predraw"}));
}

TEST(FrameManagerTest, RemoveAllFramesClearsFocusHoverAndCapture) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    Log log;
    FrameManager manager;
    auto a = std::make_unique<Board>("a", &log, 0, 0, 100, 100);
    auto* child = new Probe("child", &log, 0, 0, 10, 10);
    // The child takes the mouse capture on a button-1 press, so the press below leaves the capture
    // set to clear.
    child->SetCaptureOnPress(1);
    a->AttachChild(child, nullptr);
    bool aGone = false;
    bool childGone = false;
    a->destroyed = &aGone;
    child->destroyed = &childGone;
    manager.AddFrame(a.get(), false, true, false);
    manager.OnMouseMove({5, 5});
    manager.OnMouseDown({5, 5}, 1);
    ASSERT_EQ(manager.GetCapture().widget, child);
    ASSERT_EQ(manager.GetHoverFrame(), a.get());

    Board* raw = a.get();
    // When destroy is true the manager deletes a, and a deletes its child, so the test gives up
    // ownership first.
    if (destroy) a.release();
    EXPECT_EQ(manager.RemoveAllFrames(destroy, true), QS_OK);
    EXPECT_TRUE(manager.GetFrames().empty());
    EXPECT_EQ(manager.GetFocusFrame(), nullptr);
    EXPECT_EQ(manager.GetHoverFrame(), nullptr);
    EXPECT_EQ(manager.GetCapture().widget, nullptr);
    EXPECT_EQ(aGone, destroy);
    EXPECT_EQ(childGone, destroy);
    // Kept frames are detached from the manager and lose their children, so the test must delete
    // the child itself.
    if (!destroy) {
      EXPECT_EQ(raw->GetManager(), nullptr);
      EXPECT_TRUE(raw->GetChildren().empty());
      EXPECT_FALSE(child->IsCaptured());
      delete child;
    }
  }
}

}  // namespace
