// The logos and the tutorial's skip question in the real game, through SDL events in its
// window: the game opens on its logos, a click skips each and the main menu follows; on the
// first level the skip button asks, "cancel" keeps the tutorial and "ok" drops it, which
// profiles.xml then says.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "Core/Render/Font.h"
#include "Framework/Layer/Layer.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class SplashE2eTest : public ::testing::Test {
 protected:
  TDSplashScreens* Splash() {
    for (HUDWindow* window : driver.hud().activeWindows()) {
      if (auto* splash = dynamic_cast<TDSplashScreens*>(window)) return splash;
    }
    return nullptr;
  }
  int Brightness(int designX, int designY) {
    const std::vector<std::uint32_t> frame = driver.ReadBack();
    const math::Vector2 at = driver.ToWindow(static_cast<float>(designX), static_cast<float>(designY));
    const std::uint32_t p = frame[static_cast<std::size_t>(at.y) * static_cast<std::size_t>(driver.width()) +
                                  static_cast<std::size_t>(at.x)];
    return static_cast<int>((p >> 16) & 0xFFu) + static_cast<int>((p >> 8) & 0xFFu) + static_cast<int>(p & 0xFFu);
  }
  HUDBoard& Board() { return driver.game().board()->board(); }
  HUDConfirmTutorialCancelDialog* Question() {
    return dynamic_cast<HUDConfirmTutorialCancelDialog*>(Board().modalDialog.get());
  }
  void ClickButton(const HUDModalDialog& question, std::size_t index) {
    const HUDButtonOver& button = *question.overButtons.at(index);
    const math::Rect& r = button.normalFrame().rect;
    driver.ClickDesign(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f + button.offsetX,
                       static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
    driver.Step(2);
  }
  void ClickSkipButton() {
    const math::Vector3& at = TDTutorial::instance()->skipButton()->layer().GetPosition();
    driver.ClickDesign(at.x, at.y);
    driver.Step(1);
  }
  // The "avail" flag of the tutorial element of profiles.xml; -1 without one.
  int SavedAvailability() {
    tinyxml2::XMLDocument profiles;
    if (profiles.LoadFile((driver.userFolder() + "/profiles.xml").c_str()) != tinyxml2::XML_SUCCESS) return -1;
    std::vector<const tinyxml2::XMLElement*> stack{profiles.RootElement()};
    while (!stack.empty()) {
      const tinyxml2::XMLElement* e = stack.back();
      stack.pop_back();
      if (!e) continue;
      if (std::string(e->Name()) == "tutorial" && e->Attribute("avail")) return e->BoolAttribute("avail") ? 1 : 0;
      for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) stack.push_back(c);
    }
    return -1;
  }

  e2e::GameDriver driver;
};

TEST_F(SplashE2eTest, TheGameOpensOnItsLogosAndClicksLeadToTheMainMenu) {
  ASSERT_TRUE(driver.Start({})) << driver.error;
  EXPECT_EQ(driver.map().state, TDMap::kSplash);
  driver.Step(60);  // into the first logo's hold
  ASSERT_NE(Splash(), nullptr);
  ASSERT_EQ(Splash()->current(), 0u);
  EXPECT_GT(Brightness(512, 300), 100);  // the title card
  EXPECT_EQ(Brightness(512, 60), 0);     // black around it

  driver.ClickDesign(512.0f, 384.0f);
  ASSERT_NE(Splash(), nullptr);
  EXPECT_EQ(Splash()->current(), 1u);
  EXPECT_EQ(driver.map().state, TDMap::kSplash);
  // The release of the click that ends the logos lands on the menu's "play" and presses nothing.
  driver.ClickDesign(512.0f, 384.0f);
  EXPECT_EQ(driver.map().state, TDMap::kMainMenu);
  driver.Step(2);
  EXPECT_EQ(Splash(), nullptr);
  EXPECT_NE(dynamic_cast<HUDMainMenu*>(driver.hud().topWindow()), nullptr);
}

TEST_F(SplashE2eTest, TheSkipButtonAsksAndOnlyOkDropsTheTutorial) {
  e2e::GameDriver::Options options;
  options.tutorial = true;
  ASSERT_TRUE(driver.Start(options)) << driver.error;
  ASSERT_TRUE(driver.ReachLevel(0, 0));
  for (int i = 0; i < 10 && driver.map().state == TDMap::kUnlockMessage; ++i) {
    ASSERT_TRUE(driver.StepUntil([&] { return driver.hud().topWindow() != nullptr; }, 10));
    TDButtonFrame* ok = driver.hud().topWindow()->findButton(L"ok");
    ASSERT_NE(ok, nullptr);
    driver.ClickDesign(ok->rect.x + ok->rect.width / 2.0f, ok->rect.y + ok->rect.height / 2.0f);
  }
  TDTutorial& tutorial = *TDTutorial::instance();
  ASSERT_TRUE(tutorial.shown());
  ASSERT_NE(tutorial.skipButton(), nullptr);

  ClickSkipButton();
  HUDConfirmTutorialCancelDialog* question = Question();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->open);  // the release over the skip button hit none of its buttons
  ClickButton(*question, 0);
  EXPECT_EQ(Question(), nullptr);
  EXPECT_TRUE(tutorial.enabled());
  EXPECT_TRUE(tutorial.shown());
  EXPECT_NE(SavedAvailability(), 0);  // still offered

  ClickSkipButton();
  question = Question();
  ASSERT_NE(question, nullptr);
  ClickButton(*question, 1);
  EXPECT_EQ(Question(), nullptr);
  EXPECT_FALSE(tutorial.enabled());
  EXPECT_FALSE(tutorial.shown());
  EXPECT_EQ(SavedAvailability(), 0);
}

}  // namespace
