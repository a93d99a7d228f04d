// The result window, the in-game menu and the unlock message over the first sample level on
// the GL device, against committed reference frames, with the pixels that matter pinned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "tests/support/ReferenceImage.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr test::ReferenceTolerance kTolerance{16, 0.001};

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
int Luma(std::uint32_t p) { return (Red(p) * 3 + Green(p) * 6 + Blue(p)) / 10; }

class ResultsGlTest : public test::ScreenGlTest {
 protected:
  // The level, the HUD over it and the windows, as the board draws them.
  std::vector<std::uint32_t> Screen() {
    return Frame([&](render::Graphics& g) {
      map->draw(g);
      hud->draw(g);
      hud->drawWindows(g, 0);
      hud->drawWindows(g, 1);
    });
  }
  // A part of a frame, for a small reference picture.
  static std::vector<std::uint32_t> Crop(const std::vector<std::uint32_t>& frame, const math::Rect& r) {
    std::vector<std::uint32_t> part;
    part.reserve(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) part.push_back(At(frame, x, y));
    }
    return part;
  }
  // The first sample level with its unlock message open.
  void StartLevel() {
    map->episodeIndex = 0;
    map->levelIndex = 0;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    ASSERT_EQ(map->state, TDMap::kUnlockMessage);
    Settle();
  }
};

TEST_F(ResultsGlTest, AWonLevelsResultCountedToTheEnd) {
  StartLevel();
  CloseUnlockMessages();
  map->lives = 15.0f;
  map->livesAtStart = 20.0f;  // two stars
  map->scoreKeeper().killScore = 135;
  map->scoreKeeper().comboBonus = 9;
  map->scoreKeeper().gemsCollected = 2;
  map->win();
  Settle();
  auto* window = dynamic_cast<HUDLevelResultWindow*>(hud->topWindow());
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 4 * 60 && window->phase != HUDLevelResultWindow::kDone; ++i) hud->update(kFrameTime);
  ASSERT_EQ(window->phase, HUDLevelResultWindow::kDone);
  const auto texts = window->texts();
  const std::vector<std::uint32_t> frame = Screen();
  // Drawing changes no text.
  EXPECT_EQ(window->texts(), texts);
  EXPECT_TRUE(test::MatchesReference("results_won", WindowsFrame(), kWidth, kHeight, kTolerance));
  // The first two stars are gold, the third only its grey place.
  for (int x : {432, 512}) {
    const std::uint32_t star = At(frame, x, 296);
    EXPECT_GT(Red(star), 200) << x;
    EXPECT_GT(Green(star), 150) << x;
    EXPECT_LT(Blue(star), 120) << x;
  }
  EXPECT_LT(Red(At(frame, 592, 296)), 150);
  // The total's row holds light glyphs on the dark panel; the lit "done" key is bright.
  int light = 0;
  for (int x = 240; x < 780; ++x) light += Luma(At(frame, x, 488)) > 200;
  EXPECT_GT(light, 20);
  // Outside the panel the level lies dimmed.
  EXPECT_LT(Luma(At(frame, 60, 400)), 140);
}

TEST_F(ResultsGlTest, TheInGameMenuOverTheLevel) {
  StartLevel();
  CloseUnlockMessages();
  const std::vector<std::uint32_t> play = Screen();
  map->pause();
  Settle();
  ASSERT_NE(dynamic_cast<HUDIngameMenu*>(hud->topWindow()), nullptr);
  hud->update(0.2f);  // dimmed
  const std::vector<std::uint32_t> frame = Screen();
  const math::Rect panel{272, 74, 480, 620};
  EXPECT_TRUE(test::MatchesReference("results_ingame", Crop(frame, panel), panel.width, panel.height, kTolerance));
  // The hidden icon is drawn over the main menu's button: its cream wall, not the key's blue.
  const std::uint32_t icon = At(frame, 360, 590);
  EXPECT_GT(Red(icon), 180);
  EXPECT_GT(Red(icon), Blue(icon) + 20);
  // Half black over the level away from the panel.
  EXPECT_LT(Luma(At(frame, 100, 400)), Luma(At(play, 100, 400)) * 2 / 3 + 1);
}

TEST_F(ResultsGlTest, AnUnlockMessageOverTheUndimmedLevel) {
  StartLevel();
  const std::vector<std::uint32_t> frame = Screen();
  EXPECT_TRUE(test::MatchesReference("results_unlock", WindowsFrame(), kWidth, kHeight, kTolerance));
  auto* message = dynamic_cast<HUDUnlockMessage*>(hud->topWindow());
  ASSERT_NE(message, nullptr);
  // Not dimmed: away from the panel the level looks as it does without the window.
  hud->deleteActiveWindows();
  const std::vector<std::uint32_t> bare = Screen();
  EXPECT_EQ(At(frame, 100, 400), At(bare, 100, 400));
  // The icon's light disc in the middle of the panel.
  EXPECT_GT(Luma(At(frame, 512, 290)), 150);
  EXPECT_NE(At(frame, 512, 290), At(bare, 512, 290));
}

}  // namespace
