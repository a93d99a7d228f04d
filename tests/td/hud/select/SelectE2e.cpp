// The episode and level selections through the real window: SDL mouse events into the real
// Game choose an episode, a mode tab and a plate; the board draws the plates, the mode reaches
// "profiles.xml" and the chosen level starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class SelectE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Start({})) << driver.error;
    // The first level started once (the game opens on its logos, then the menus).
    ASSERT_TRUE(driver.ReachLevel(0, 0));
    driver.hud().deleteActiveWindows();
    driver.map().showEpisodeSelect();
    driver.Step(2);
  }
  void Click(float x, float y) {
    driver.ClickDesign(x, y);
    driver.Step(2);
  }
  std::string Xml() const { return driver.profilesXml(); }
  // The shown pixel at a design point.
  std::uint32_t Shown(float x, float y) {
    const std::vector<std::uint32_t> frame = driver.ReadBack();
    const math::Vector2 at = driver.ToWindow(x, y);
    return frame[static_cast<std::size_t>(at.y) * static_cast<std::size_t>(driver.width()) +
                 static_cast<std::size_t>(at.x)];
  }
  static int Channel(std::uint32_t p, int c) { return static_cast<int>((p >> (16 - 8 * c)) & 0xFF); }

  e2e::GameDriver driver;
};

TEST_F(SelectE2eTest, AnEpisodeAModeTabAndAnOpenPlateChosenThroughTheWindowStartThatLevel) {
  ASSERT_NE(dynamic_cast<HUDEpisodeSelect*>(driver.hud().topWindow()), nullptr);
  Click(689.0f, 354.0f);  // the locked second episode
  EXPECT_EQ(driver.map().state, TDMap::kEpisodeSelect);
  Click(392.0f, 354.0f);
  ASSERT_EQ(driver.map().state, TDMap::kLevelSelect);
  ASSERT_NE(dynamic_cast<HUDLevelSelect*>(driver.hud().topWindow()), nullptr);

  // The board draws the plates: the first level, started when the game began, completed
  // (green) without stars; the second locked (grey).
  driver.Step(2);
  driver.SavePng("select_levels", driver.ReadBack());
  const std::uint32_t played = Shown(77.0f + 12.0f, 188.0f + 90.0f);
  EXPECT_GT(Channel(played, 1), Channel(played, 0) + 40) << std::hex << played;
  EXPECT_GT(Channel(played, 1), Channel(played, 2) + 40) << std::hex << played;
  const std::uint32_t locked = Shown(207.0f + 12.0f, 188.0f + 90.0f);
  EXPECT_LT(std::abs(Channel(locked, 0) - Channel(locked, 2)), 30) << std::hex << locked;
  EXPECT_LT(Channel(locked, 1), Channel(played, 1) - 40) << std::hex << locked;

  Click(716.0f, 150.0f);  // the hard tab
  EXPECT_EQ(driver.map().gameMode, 2);
  EXPECT_NE(Xml().find("<mode v=\"2\""), std::string::npos);

  Click(77.0f + 130.0f + 55.0f, 243.0f);  // level 2, locked in this mode too
  EXPECT_EQ(driver.map().state, TDMap::kLevelSelect);
  Click(77.0f + 55.0f, 243.0f);
  ASSERT_TRUE(driver.StepUntil(
      [&] { return driver.map().state == TDMap::kPlaying || driver.map().state == TDMap::kUnlockMessage; }, 120));
  EXPECT_EQ(driver.map().levelPath, L"td/level_01_01.xml");
  EXPECT_EQ(driver.map().gameMode, 2);
}

}  // namespace
