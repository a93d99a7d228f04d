// The tab row: places, hit boxes, selection, hover and the disabled tabs that give up their
// place, over a layout written by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/hud/select/HUDTabControl.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {
namespace {

// Tab pictures 180 x 60 whose bottom is at y 160.
class TabControlTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Two pictures, a lit and an unlit one, each 180 by 60 with its top-left at x 40, y 100, so
    // its bottom edge lies at y 160.
    PutFolder("td/tabs", {{"tabs/up_button_ac", 40, 100, 180, 60, 1}, {"tabs/up_button_in", 40, 100, 180, 60, 0}});
    layout = files().OpenImageContainer(L"td/tabs");
    ASSERT_TRUE(layout);
    // The control hangs its container under this root, which later tests check directly as the
    // container's parent and as the root's only child.
    board.rootLayer = &root;
  }
  // An empty `enabled` list leaves every tab enabled: all three tabs are shown and placed in the
  // first test.
  std::unique_ptr<HUDTabControl> Make(const std::vector<bool>& enabled = {}) {
    return std::make_unique<HUDTabControl>(board, layout.get(),
                                           std::vector<std::wstring>{L"level_tab_0", L"level_tab_1", L"level_tab_2"},
                                           enabled);
  }
  // Returns the lowest index whose box holds the point, or -1 if none does. A hidden tab must
  // answer false, or the disabled-tab test would see the hidden tab instead of the one that took
  // its place.
  static int HitAt(const HUDTabControl& tabs, int x, int y) {
    for (int i = 0; i < tabs.count(); ++i) {
      if (tabs.hitTest(i, x, y)) return i;
    }
    return -1;
  }

  layer::Layer root;
  std::unique_ptr<file::ImageContainer> layout;
};

TEST_F(TabControlTest, TabsStandEvery190PixelsWithStrictHitBoxesAboveTheirBottomMiddle) {
  auto tabs = Make();
  ASSERT_EQ(tabs->count(), 3);
  // The first tab stands at 336 and each next one 190 further on: 336, 526, 716.
  const float xs[] = {336.0f, 526.0f, 716.0f};
  for (int i = 0; i < 3; ++i) {
    const auto& tab = tabs->tab(i);
    EXPECT_FLOAT_EQ(tab.root->GetPosition().x, xs[i]) << i;
    EXPECT_FLOAT_EQ(tab.root->GetPosition().y, 160.0f) << i;
    // The pictures hang above the root point: its middle is the middle of their bottom edge.
    EXPECT_FLOAT_EQ(tab.pictures->GetPosition().x, -90.0f);
    EXPECT_FLOAT_EQ(tab.pictures->GetPosition().y, -60.0f);
    // The label sits at half the picture width (90) and 45 down from the pictures' corner.
    EXPECT_FLOAT_EQ(tab.label->GetPosition().x, 90.0f);
    EXPECT_FLOAT_EQ(tab.label->GetPosition().y, 45.0f);
    EXPECT_TRUE(tab.root->IsVisible());
  }
  struct Case {
    int x, y, hit;
  } cases[] = {
      {336, 130, 0}, {247, 130, 0}, {246, 130, -1}, {425, 130, 0}, {426, 130, -1},  // x strictly inside 246..426
      {336, 101, 0}, {336, 100, -1}, {336, 159, 0}, {336, 160, -1},                 // y strictly inside 100..160
      {526, 130, 1}, {716, 130, 2}, {805, 130, 2}, {806, 130, -1}, {600, 50, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(*tabs, c.x, c.y), c.hit) << c.x << "," << c.y;
  // An index outside 0..count−1 answers false instead of failing.
  EXPECT_FALSE(tabs->hitTest(3, 336, 130));
  EXPECT_FALSE(tabs->hitTest(-1, 336, 130));
}

TEST_F(TabControlTest, ADisabledTabIsHiddenUnhitAndTheNextTabTakesItsPlace) {
  auto tabs = Make({true, false, true});
  EXPECT_FLOAT_EQ(tabs->tab(0).root->GetPosition().x, 336.0f);
  EXPECT_FLOAT_EQ(tabs->tab(1).root->GetPosition().x, 526.0f);
  // Tab 2 moves into the disabled tab's 526, so nothing stands at 716 any more.
  EXPECT_FLOAT_EQ(tabs->tab(2).root->GetPosition().x, 526.0f);
  EXPECT_FALSE(tabs->tab(1).root->IsVisible());
  EXPECT_EQ(HitAt(*tabs, 526, 130), 2);
  EXPECT_EQ(HitAt(*tabs, 716, 130), -1);
  EXPECT_EQ(tabs->click(526, 130), 2);
  EXPECT_EQ(tabs->selected(), 2);

  // A disabled first section: the first shown tab stands at 336.
  auto first = Make({false, true, true});
  EXPECT_FLOAT_EQ(first->tab(1).root->GetPosition().x, 336.0f);
  EXPECT_FLOAT_EQ(first->tab(2).root->GetPosition().x, 526.0f);
  EXPECT_EQ(HitAt(*first, 336, 130), 1);
}

TEST_F(TabControlTest, ClickSelectsRaisesAndLightsOnlyTheChosenTab) {
  auto tabs = Make();
  ASSERT_EQ(tabs->container().GetParent(), &root);
  EXPECT_EQ(tabs->selected(), 0);
  EXPECT_TRUE(tabs->tab(0).active->IsVisible());
  EXPECT_FALSE(tabs->tab(0).inactive->IsVisible());
  // The selected tab starts at its full 1.2 size and shows its lit picture.
  EXPECT_FLOAT_EQ(tabs->tab(0).scale, 1.2f);

  EXPECT_EQ(tabs->click(716, 130), 2);
  // A click on no tab returns -1 and keeps the selection at 2.
  EXPECT_EQ(tabs->click(100, 130), -1);
  EXPECT_EQ(tabs->selected(), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->tab(i).selected, i == 2) << i;
    EXPECT_EQ(tabs->tab(i).active->IsVisible(), i == 2) << i;
    EXPECT_EQ(tabs->tab(i).inactive->IsVisible(), i != 2) << i;
  }
  // Drawn last, above its neighbours.
  EXPECT_EQ(tabs->container().GetChildren().back(), tabs->tab(2).root.get());
  EXPECT_EQ(tabs->container().GetChildren().size(), 3u);
  // The new selection jumps to 1.2 at once, and the root picks it up on the next update.
  EXPECT_FLOAT_EQ(tabs->tab(2).scale, 1.2f);
  tabs->update(0.1f);
  EXPECT_FLOAT_EQ(tabs->tab(2).root->GetScale().x, 1.2f);
  // The tab left shrinks back to its size.
  EXPECT_NEAR(tabs->tab(0).scale, 1.1f, 1e-5f);
  tabs->update(1.0f);
  EXPECT_FLOAT_EQ(tabs->tab(0).scale, 1.0f);
  EXPECT_FLOAT_EQ(tabs->tab(0).root->GetScale().x, 1.0f);
}

TEST_F(TabControlTest, HoverLightsAndGrowsOnlyTabsNotSelected) {
  auto tabs = Make();
  tabs->onMouseMove(526, 130);
  EXPECT_TRUE(tabs->tab(1).hovered);
  tabs->update(0.1f);
  EXPECT_TRUE(tabs->tab(1).active->IsVisible());
  EXPECT_FALSE(tabs->tab(1).inactive->IsVisible());
  // Hover grows by 0.5 per second toward 1.1: 1.0 + 0.05 after 0.1 s. It reaches 1.1 and holds
  // there after a further second.
  EXPECT_NEAR(tabs->tab(1).scale, 1.05f, 1e-5f);
  tabs->update(1.0f);
  EXPECT_FLOAT_EQ(tabs->tab(1).scale, 1.1f);
  EXPECT_FLOAT_EQ(tabs->tab(1).root->GetScale().y, 1.1f);

  // The selected tab ignores the pointer.
  tabs->onMouseMove(336, 130);
  EXPECT_FALSE(tabs->tab(0).hovered);
  EXPECT_FALSE(tabs->tab(1).hovered);
  // Once the pointer leaves, the tab shrinks at 1.0 per second, 1.1 − 0.05 after 0.05 s, and its
  // lit picture goes out.
  tabs->update(0.05f);
  EXPECT_FALSE(tabs->tab(1).active->IsVisible());
  EXPECT_NEAR(tabs->tab(1).scale, 1.05f, 1e-5f);
}

TEST_F(TabControlTest, TheRowLeavesTheBoardWithTheControlAndALayoutWithoutPicturesHitsNothing) {
  {
    auto tabs = Make();
    // The control adds exactly one layer, its container, and removes it again when destroyed at
    // the end of the block.
    EXPECT_EQ(root.GetChildren().size(), 1u);
  }
  EXPECT_TRUE(root.GetChildren().empty());

  PutFolder("td/bare", {{"other", 0, 0, 10, 10, 0}});
  auto bare = files().OpenImageContainer(L"td/bare");
  ASSERT_TRUE(bare);
  HUDTabControl tabs(board, bare.get(), {L"a", L"b"});
  // A layout without the tab pictures is logged and gives boxes that hold no point, not even y 0
  // or -1. A null layout is taken the same way.
  EXPECT_TRUE(Logged("tab pictures are missing"));
  EXPECT_EQ(tabs.click(336, -1), -1);
  EXPECT_EQ(tabs.click(336, 0), -1);
  HUDTabControl none(board, nullptr, {L"a"});
  EXPECT_EQ(none.click(336, 0), -1);
}

}  // namespace
}  // namespace test
