// Frames and widgets removed or destroyed from inside the events that reach them. Run under
// AddressSanitizer these catch any use of what a handler freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/Button.h"
#include "Framework/Widget/ButtonMediator.h"
#include "Framework/Widget/FrameManager.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::Button;
using widget::FrameManager;
using widget::Widget;
using widgettest::Board;
using widgettest::Log;
using widgettest::Probe;
using widgettest::TestDialog;

// A dialog that owns its child widgets, as real dialogs do.
class OwningDialog : public TestDialog {
 public:
  using TestDialog::TestDialog;
  // Removes its children with both flags set when destroyed. The close cases rely on this to end
  // the button (buttonGone) once the dialog itself is freed.
  ~OwningDialog() override { RemoveAllChildren(true, true); }
};

// A button that notes its own end.
class NotedButton : public Button {
 public:
  // Gets a hit rectangle that contains both test points, (20, 20) and (25, 15), and binds a plain
  // mediator, so it acts as a button with no recorder.
  explicit NotedButton(bool* gone) : mGone(gone) {
    SetLayer(new layer::RectHitLayer(10, 10, 50, 20), true, false);
    (new widget::ButtonMediator)->Bind(this, true);
  }
  // Reports its destruction through the flag, so tests can see when it is freed without touching
  // it afterwards.
  ~NotedButton() override { *mGone = true; }

 private:
  bool* mGone;
};

TEST(DeletionTest, ADialogClosedFromItsOwnButtonsClick) {
  struct Case {
    const char* name;
    // What the click does with the dialog and the manager.
    std::function<QSResultEnum(OwningDialog*, FrameManager&)> click;
    std::size_t framesAfterClick;
    int clicksAfterASecondClick;
  };
  // "end dialog" keeps both frames until Update, so the second click still lands on the button.
  // Destroying the dialog at once leaves only below, and removing every frame leaves none; in both
  // the second click is lost.
  const Case cases[] = {
      {"end dialog", [](OwningDialog* d, FrameManager&) { return d->EndDialog(1); }, 2, 2},
      {"removed at once with destroy", [](OwningDialog* d, FrameManager& m) { return m.RemoveFrame(d, true, false); },
       1, 1},
      {"every frame removed", [](OwningDialog*, FrameManager& m) { return m.RemoveAllFrames(true, true); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    FrameManager manager;
    auto* below = new Board("below", &log, 0, 0, 200, 200);
    manager.AddFrame(below, false, false, false);
    auto* dialog = new OwningDialog("d", &log);
    bool dialogGone = false;
    bool buttonGone = false;
    dialog->destroyed = &dialogGone;
    auto* button = new NotedButton(&buttonGone);
    dialog->AttachChild(button, nullptr);
    int clicks = 0;
    button->SetClickHandler([&](Button*) {
      ++clicks;
      // The handler captures the case and dialog by reference. Its result becomes the release's
      // result, which every case expects to be QS_OK.
      return c.click(dialog, manager);
    });
    manager.ShowModal(dialog, false);

    manager.OnMouseMove({20, 20});
    manager.OnMouseDown({20, 20}, 1);
    EXPECT_EQ(manager.OnMouseUp({20, 20}, 1), QS_OK);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(dialogGone);  // never freed inside the event
    EXPECT_FALSE(buttonGone);
    EXPECT_EQ(manager.GetFrames().size(), c.framesAfterClick);
    // Events after the click reach only what is left.
    manager.OnMouseMove({25, 15});
    manager.OnMouseDown({25, 15}, 1);
    manager.OnMouseUp({25, 15}, 1);
    EXPECT_EQ(clicks, c.clicksAfterASecondClick);

    // Deferred frees happen here: both flags turn true only after this update. With every frame
    // removed the manager stays empty; otherwise below is the one frame left.
    EXPECT_EQ(manager.Update(0), QS_OK);
    EXPECT_TRUE(dialogGone);
    EXPECT_TRUE(buttonGone);
    EXPECT_EQ(manager.GetCapture().widget, nullptr);
    EXPECT_EQ(manager.GetFrames().size(), c.framesAfterClick == 0 ? 0u : 1u);
    // below was made with new and is never deleted by the test itself. This removal, with the
    // destroy flag, and the following Update clear it before the manager goes.
    manager.RemoveAllFrames(true, false);
    manager.Update(0);
  }
}

TEST(DeletionTest, AFrameRemovedFromItsOwnPress) {
  Log log;
  FrameManager manager;
  Board below("below", &log, 0, 0, 100, 100);
  below.only = {"down"};
  auto* top = new Board("top", &log, 0, 0, 100, 100);
  bool gone = false;
  top->destroyed = &gone;
  top->only = {"down"};
  // Actions are keyed by the entry the board would log, so this runs during the press at (5, 5)
  // and queues the board's own removal with destroy.
  top->actions["down 1 5,5"] = [&] { return manager.RemoveFrame(top, true, false); };
  manager.AddFrame(&below, false, false, false);
  manager.AddFrame(top, false, true, false);

  // The top frame leaves the list and the focus at once. Its destruction is the one queued item,
  // so gone stays false while its handler is still returning.
  EXPECT_EQ(manager.OnMouseDown({5, 5}, 1), QS_OK);
  EXPECT_EQ(log, (Log{"top down 1 5,5"}));  // handled: not offered below
  EXPECT_FALSE(gone);
  EXPECT_EQ(manager.GetFrames().size(), 1u);
  EXPECT_EQ(manager.GetFocusFrame(), nullptr);
  EXPECT_EQ(manager.QueuedCount(), 1u);

  manager.OnMouseDown({6, 6}, 1);
  EXPECT_EQ(log.back(), "below down 1 6,6");
  EXPECT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(gone);
  EXPECT_EQ(manager.QueuedCount(), 0u);
}

TEST(DeletionTest, ACapturedWidgetDestroyed) {
  struct Case {
    const char* name;
    const char* event;  // the captured event during which it is destroyed; "" from outside
  };
  // The first three cases destroy the probe inside one of its own captured handlers; the last
  // deletes it directly while it holds the capture.
  const Case cases[] = {{"in its captured move", "cmove 5,5"},
                        {"in its captured drag", "cdrag 5,5"},
                        {"in its captured release", "cup 5,5"},
                        {"by its owner between events", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    FrameManager manager;
    Board board("board", &log, 0, 0, 100, 100);
    board.only = {"up"};
    auto* probe = new Probe("p", &log, 0, 0, 10, 10);
    probe->only = {"c"};
    probe->SetCaptureOnPress(1);
    bool gone = false;
    probe->destroyed = &gone;
    board.AttachChild(probe, nullptr);
    manager.AddFrame(&board, false, false, false);
    manager.OnMouseMove({5, 5});
    manager.OnMouseDown({5, 5}, 1);
    ASSERT_EQ(manager.GetCapture().widget, probe);
    // Kept only as an address to compare with the hovered widget later; it is never read through.
    const void* const probeAddress = probe;

    if (*c.event) {
      probe->actions[c.event] = [probe] {
        Widget::Destroy(probe);
        return QS_OK;
      };
      // All three events are sent in each case, and once the probe is destroyed in one of them,
      // the later ones must not reach it.
      manager.OnMouseMove({5, 5});
      manager.OnMouseDrag({5, 5});
      manager.OnMouseUp({5, 5}, 1);
    } else {
      delete probe;
    }
    EXPECT_EQ(manager.GetCapture().widget, nullptr);
    EXPECT_NE(board.GetHoveredWidget(), probeAddress);
    EXPECT_TRUE(board.GetChildren().empty());
    // Clears any entry the earlier release left, so only the next release is checked.
    log.clear();
    manager.OnMouseUp({5, 5}, 1);  // now the board's
    EXPECT_EQ(log, (Log{"board up 1 5,5"}));
    // When the probe destroyed itself in a handler, it is freed in this update; a direct delete
    // has already set gone.
    EXPECT_EQ(manager.Update(0), QS_OK);
    EXPECT_TRUE(gone);
  }
}

TEST(DeletionTest, WidgetsDestroyedByTheirOwnOrASiblingsHandlers) {
  Log log;
  FrameManager manager;
  Board board("board", &log, 0, 0, 100, 100);
  auto* a = new Probe("a", &log, 0, 0, 10, 10);
  auto* b = new Probe("b", &log, 20, 0, 10, 10);
  bool aGone = false;
  bool bGone = false;
  a->destroyed = &aGone;
  b->destroyed = &bGone;
  board.AttachChild(a, nullptr);
  board.AttachChild(b, nullptr);
  manager.AddFrame(&board, false, false, false);
  board.only = {"update"};
  a->only = {"update", "hover"};
  b->only = {"update", "hover"};
  log.clear();

  // a's update destroys b: b gets no update and goes at the end of it.
  a->actions["update"] = [b] {
    Widget::Destroy(b);
    return QS_OK;
  };
  EXPECT_EQ(manager.Update(0), QS_OK);
  EXPECT_EQ(log, (Log{"board update", "a update"}));
  EXPECT_TRUE(bGone);
  a->actions.clear();

  // a destroys itself when hovered: the frame's hover lets go of it.
  a->actions["hover 1"] = [a] {
    Widget::Destroy(a);
    return QS_OK;
  };
  // The probe at (0, 0) with size 10 contains (5, 5); b, at x 20, does not. Destroying a inside
  // its hover leaves the board hovering nothing until the next move.
  manager.OnMouseMove({5, 5});
  EXPECT_EQ(board.GetHoveredWidget(), nullptr);
  EXPECT_FALSE(board.IsChildHovered());
  EXPECT_FALSE(aGone);
  manager.OnMouseMove({6, 6});  // a's layer has left the tree
  EXPECT_EQ(board.GetHoveredWidget(), &board);
  // Freeing a is deferred to this update, after which the board has no children left.
  EXPECT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(aGone);
  EXPECT_TRUE(board.GetChildren().empty());
}

TEST(DeletionTest, WidgetsDestroyedByTheNoticesOfQueuedChanges) {
  struct Case {
    const char* name;
    const char* event;  // the notice in which the probe destroys itself
    bool removeFrame;   // queue the frame's removal (else its addition)
  };
  // In the removal case the frame must be in the manager before its removal can be queued; in the
  // addition case it is new to the manager.
  const Case cases[] = {{"hidden by a queued removal", "hide", true}, {"shown by a queued addition", "show", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    FrameManager manager;
    Board board("board", &log, 0, 0, 100, 100);
    auto* probe = new Probe("p", &log, 0, 0, 10, 10);
    Probe sibling("s", &log, 20, 0, 10, 10);
    bool gone = false;
    probe->destroyed = &gone;
    board.AttachChild(probe, nullptr);
    board.AttachChild(&sibling, nullptr);
    if (c.removeFrame) manager.AddFrame(&board, false, false, false);
    probe->only = {c.event};
    sibling.only = {c.event};
    board.only = {c.event};
    probe->actions[c.event] = [probe] {
      Widget::Destroy(probe);
      return QS_OK;
    };
    log.clear();
    // The last argument makes the change a queued one, applied by Update. The notice reaches the
    // board first, then p, then s, and p destroying itself does not stop s from getting its own.
    if (c.removeFrame) {
      manager.RemoveFrame(&board, false, true);
    } else {
      manager.AddFrame(&board, false, false, true);
    }
    EXPECT_EQ(manager.Update(0), QS_OK);
    EXPECT_TRUE(gone);
    EXPECT_EQ(board.GetChildren().size(), 1u);
    EXPECT_EQ(log, (Log{std::string("board ") + c.event, std::string("p ") + c.event, std::string("s ") + c.event}));
    // sibling lives on the stack and is destroyed before board, so it is detached first.
    board.RemoveChild(&sibling);
  }
}

TEST(DeletionTest, FramesDeletedByTheirOwnersLeaveTheManager) {
  Log log;
  FrameManager manager;
  auto* a = new Board("a", &log, 0, 0, 100, 100);
  auto* queued = new Board("queued", &log, 0, 0, 100, 100);
  auto* probe = new Probe("p", &log, 0, 0, 10, 10);
  probe->SetCaptureOnPress(1);
  a->AttachChild(probe, nullptr);
  manager.AddFrame(a, false, true, false);
  manager.AddFrame(queued, false, false, true);
  // queued is both added and removed with destroy as queued changes, so it sits only in the queue
  // when a is deleted.
  manager.RemoveFrame(queued, true, true);
  manager.OnMouseMove({5, 5});
  manager.OnMouseDown({5, 5}, 1);
  ASSERT_EQ(manager.GetCapture().widget, probe);

  // Deleting a frame its owner holds must clear every reference the manager keeps to it: the list,
  // focus, hover and the capture held by its child.
  delete a;  // its child stays, without a frame
  EXPECT_TRUE(manager.GetFrames().empty());
  EXPECT_EQ(manager.GetFocusFrame(), nullptr);
  EXPECT_EQ(manager.GetHoverFrame(), nullptr);
  EXPECT_EQ(manager.GetCapture().widget, nullptr);
  EXPECT_EQ(probe->GetFrame(), nullptr);
  EXPECT_EQ(probe->GetParent(), nullptr);
  // probe and queued are freed by the test, so the Update after must find nothing of theirs left
  // to run.
  delete probe;
  delete queued;  // its queued addition and removal are dropped
  EXPECT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
}

// Both boards are declared before the manager's block, so the manager is destroyed first while one
// frame is listed and one is only queued. queued is checked only by its destructor at the end of
// the test.
TEST(DeletionTest, FramesOutliveTheirManager) {
  Log log;
  Board listed("listed", &log, 0, 0, 10, 10);
  Board queued("queued", &log, 0, 0, 10, 10);
  {
    FrameManager manager;
    manager.AddFrame(&listed, false, true, false);
    manager.AddFrame(&queued, false, false, true);
  }
  EXPECT_EQ(listed.GetManager(), nullptr);
  // Their destructors must not reach the manager that has gone.
}

}  // namespace
