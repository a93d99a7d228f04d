// The episode and level selections of the sample content on the GL device, opened by the
// controller as the game opens them: the window passes, then the board's layer tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Layer/Layer.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "tests/support/ReferenceImage.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {
namespace {

class SelectGlTest : public ScreenGlTest {
 protected:
  void SetUp() override {
    ScreenGlTest::SetUp();
    board.rootLayer = &root;
  }
  std::vector<std::uint32_t> Screen() {
    return Frame([&](render::Graphics& g) {
      hud->drawWindows(g, 0);
      hud->drawWindows(g, 1);
      root.DrawTree(&g);
    });
  }
  static int Channel(std::uint32_t p, int c) { return static_cast<int>((p >> (16 - 8 * c)) & 0xFF); }
  // The median length of the label's horizontal ink runs (white, on any tab face): the width
  // of its upright strokes.
  static int StrokeWidth(const std::vector<std::uint32_t>& frame, const HUDTabControl::Tab& tab) {
    const math::Vector3& at = tab.root->GetPosition();
    const float w = tab.width * tab.scale, h = tab.height * tab.scale;
    std::vector<int> runs;
    for (int y = static_cast<int>(at.y - h) - 5; y < static_cast<int>(at.y) + 10; ++y) {
      int run = 0;
      for (int x = static_cast<int>(at.x - w / 2); x <= static_cast<int>(at.x + w / 2); ++x) {
        const std::uint32_t p = At(frame, x, y);
        if (std::min({Channel(p, 0), Channel(p, 1), Channel(p, 2)}) > 190) {
          ++run;
        } else if (run > 0) {
          runs.push_back(run);
          run = 0;
        }
      }
    }
    if (runs.empty()) return 0;
    std::nth_element(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
  }
  template <class Window>
  Window* Top() {
    return dynamic_cast<Window*>(hud->topWindow());
  }

  layer::Layer root;
};

// One walk (the GL fixture is costly under the sanitizers): the episodes, then the levels of
// the first one, then another mode.
TEST_F(SelectGlTest, TheSelectionsShowPlatesLocksStarsAndTheModeTabs) {
  TDProfile& profile = map->profile();
  TDLevelResult won;
  won.stars = 3;
  profile.saveLevelResult(0, 0, won);
  won.stars = 2;
  profile.saveLevelResult(0, 1, won);

  map->showEpisodeSelect();
  Settle();
  auto* episodes = Top<HUDEpisodeSelect>();
  ASSERT_NE(episodes, nullptr);
  ASSERT_TRUE(episodes->plates()[1]->locked());
  std::vector<std::uint32_t> frame = Screen();
  // The summer sky above the first plate's middle is blue, the lock's ring dark over the second.
  const std::uint32_t sky = At(frame, 300, 240);
  EXPECT_GT(Channel(sky, 2), Channel(sky, 0) + 40) << std::hex << sky;
  const std::uint32_t lock = At(frame, 689, 320);
  EXPECT_LT(Channel(lock, 0) + Channel(lock, 1) + Channel(lock, 2), 3 * 110) << std::hex << lock;
  // The titles are written in white in their bands.
  int white = 0;
  for (int x = 280; x < 500; ++x) white += Channel(At(frame, x, 484), 0) > 230 && Channel(At(frame, x, 484), 2) > 230;
  EXPECT_GT(white, 5);
  EXPECT_TRUE(MatchesAtQuarter("select_episodes", frame));

  map->onMouseUp(400, 300);  // the first episode
  Settle();
  auto* levels = Top<HUDLevelSelect>();
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  EXPECT_EQ(root.GetChildren().size(), 22u);  // the episode plates left with their window
  EXPECT_EQ(levels->tabs()->tab(0).label->GetFont(), board.font(HUDBoard::kMain42_1));
  EXPECT_EQ(levels->tabs()->tab(1).label->GetFont(), board.font(HUDBoard::kMain42_2));
  levels->update(0.0f);
  frame = Screen();
  // Level 1 golden, level 3 open (blue), level 20 locked (grey).
  const std::uint32_t super = At(frame, 132, 290);
  EXPECT_GT(Channel(super, 0), Channel(super, 2) + 60) << std::hex << super;
  const std::uint32_t open = At(frame, 340 + 10, 188 + 90);
  EXPECT_GT(Channel(open, 2), Channel(open, 0) + 60) << std::hex << open;
  const std::uint32_t locked = At(frame, 727 + 12, 448 + 90);
  EXPECT_LT(std::abs(Channel(locked, 0) - Channel(locked, 2)), 30) << std::hex << locked;
  EXPECT_TRUE(MatchesAtQuarter("select_levels", frame));
  // The chosen tab's label is as heavy as the others', only larger: its strokes are as wide
  // once its scale is taken out.
  const HUDTabControl::Tab& chosen = levels->tabs()->tab(0);
  ASSERT_FLOAT_EQ(chosen.scale, 1.2f);
  const int other = StrokeWidth(frame, levels->tabs()->tab(1));
  ASSERT_GE(other, 4);
  EXPECT_NEAR(StrokeWidth(frame, levels->tabs()->tab(2)), other, 1);
  const double ratio = StrokeWidth(frame, chosen) / 1.2 / other;
  EXPECT_GT(ratio, 0.8);
  EXPECT_LT(ratio, 1.25);

  // A press on the hard tab brings its records (none) up.
  map->onMouseDown(716, 150);
  EXPECT_EQ(map->gameMode, 2);
  EXPECT_EQ(levels->tabs()->selected(), 2);
  EXPECT_EQ(levels->plates()[0]->face, std::wstring(L"plate/incomplete"));
}

}  // namespace
}  // namespace test
