// A frame of the toolkit in a steady state allocates nothing: updates, draws, hover moves
// across widgets and frames, a click with its capture, keys. It counts every allocation of the
// program, so it is a suite of its own.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/Button.h"
#include "Framework/Widget/ButtonMediator.h"
#include "Framework/Widget/FrameManager.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widgettest::Board;
using widgettest::Probe;

TEST(WidgetAllocationTest, ASteadyFrameAllocatesNothing) {
  Board below("below", nullptr, 0, 0, 400, 400);
  Board board("board", nullptr, 0, 0, 200, 200);
  Probe group("group", nullptr, 0, 0, 100, 100);
  Probe leaf("leaf", nullptr, 0, 0, 20, 20);
  widget::Button button;
  button.SetLayer(new layer::RectHitLayer(120, 0, 40, 20), true, false);
  (new widget::ButtonMediator)->Bind(&button, true);
  int clicks = 0;
  button.SetClickHandler([&clicks](widget::Button*) {
    ++clicks;
    return QS_OK;
  });
  board.AttachChild(&group, nullptr);
  group.AttachChild(&leaf, nullptr);
  board.AttachChild(&button, nullptr);
  widget::FrameManager manager;
  manager.AddFrame(&below, false, false, false);
  manager.AddFrame(&board, false, true, false);

  auto frame = [&] {
    manager.Update(1.0f / 60.0f);
    manager.OnMouseMove({10, 10});    // leaf
    manager.OnMouseMove({50, 50});    // group
    manager.OnMouseMove({300, 300});  // the frame below
    manager.OnMouseMove({130, 10});   // button
    manager.OnMouseDown({130, 10}, 1);
    manager.OnMouseDrag({300, 10});
    manager.OnMouseDrag({130, 10});
    manager.OnMouseUp({130, 10}, 1);
    manager.OnKeyDown(65);
    manager.OnChar(L'a');
    manager.Draw(nullptr);
  };
  frame();  // warms the walk lists and the layers' caches
  const std::uint64_t before = bench::AllocationCount();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
  EXPECT_EQ(clicks, 11);
  manager.RemoveAllFrames(false, false);
  board.RemoveAllChildren(false, false);
  group.RemoveAllChildren(false, false);
}

}  // namespace
