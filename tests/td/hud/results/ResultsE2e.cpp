// The end of a level and the pause through the real window: SDL key and mouse events into the
// real Game win and lose the first level by the developer keys, lead on from the result
// window, and open the in-game menu; "profiles.xml" is read back after the result is saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class ResultsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Start({})) << driver.error;
    ASSERT_TRUE(driver.ReachLevel(0, 0));
    // The level opens with what it unlocks; its "ok" walks through them.
    ASSERT_TRUE(driver.CloseUnlockMessages());
    map().developerKeys = true;
  }

  TDMap& map() { return driver.map(); }
  // The key as the keyboard sends it, then frames until the result window counted to its end.
  HUDLevelResultWindow* EndBy(SDL_Keycode key) {
    driver.Key(key);
    driver.Step(2);
    auto* window = dynamic_cast<HUDLevelResultWindow*>(driver.hud().topWindow());
    if (!window) return nullptr;
    // The counting runs in the updates; frames are drawn again once it is over.
    for (int i = 0; i < 6 && window->phase != HUDLevelResultWindow::kDone; ++i) driver.Advance(60);
    driver.Step(1);
    return window;
  }

  e2e::GameDriver driver;
};

TEST_F(ResultsE2eTest, AWonLevelIsSavedAndItsResultLeadsToTheShop) {
  map().lives = map().livesAtStart;
  HUDLevelResultWindow* window = EndBy(SDLK_w);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(map().state, TDMap::kWon);
  EXPECT_EQ(window->phase, HUDLevelResultWindow::kDone);
  EXPECT_EQ(window->stars(), 3);
  // The record is on disk with its three stars.
  const std::string profiles = driver.profilesXml();
  EXPECT_NE(profiles.find("stars=\"3\""), std::string::npos) << profiles;
  const TDButtonFrame* done = window->findButton(L"done");
  ASSERT_NE(done, nullptr);
  driver.ClickCentre(done->rect);
  driver.Step(2);
  EXPECT_EQ(map().state, TDMap::kShop);
}

TEST_F(ResultsE2eTest, PausingOpensTheInGameMenuAndALostLevelRestartsFromItsResult) {
  const TDButtonFrame* pause = driver.hud().findButton(L"options_btn");
  ASSERT_NE(pause, nullptr);
  driver.ClickCentre(pause->rect);
  driver.Step(2);
  EXPECT_EQ(map().state, TDMap::kIngameMenu);
  auto* menu = dynamic_cast<HUDIngameMenu*>(driver.hud().topWindow());
  ASSERT_NE(menu, nullptr);
  const HUDButtonOver* resume = menu->findOverButton(L"resume");
  ASSERT_NE(resume, nullptr);
  driver.ClickCentre(resume->normalFrame().rect, resume->offsetX);
  driver.Step(2);
  EXPECT_EQ(map().state, TDMap::kPlaying);
  EXPECT_EQ(driver.hud().topWindow(), nullptr);

  map().lives = 3.0f;
  HUDLevelResultWindow* window = EndBy(SDLK_l);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(map().state, TDMap::kLost);
  EXPECT_FALSE(window->won());
  const TDButtonFrame* restart = window->findButton(L"restart");
  ASSERT_NE(restart, nullptr);
  driver.ClickCentre(restart->rect);
  driver.Step(2);
  // The level starts again, full of lives, with its unlocks presented first.
  EXPECT_EQ(map().state, TDMap::kUnlockMessage);
  EXPECT_EQ(map().lives, map().livesAtStart);
}

}  // namespace
