// The shop through the real window: SDL events into the real Game win the first level by the
// developer key, lead from its result into the shop, buy an upgrade, turn the wheel and go on
// to the next level; "profiles.xml" is read back for the purchase.
#include <gtest/gtest.h>

#include <SDL.h>
#include <tinyxml2.h>

#include <string>

#include "Framework/App/GameWindow.h"
#include "Platform/Window/Window.h"
#include "Src/td/Game.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "tests/td/e2e/GameDriver.h"

namespace {

class ShopE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(driver.Start({})) << driver.error;
    ASSERT_TRUE(driver.ReachLevel(0, 0));
    ASSERT_TRUE(driver.CloseUnlockMessages());
    map().developerKeys = true;
  }

  TDMap& map() { return driver.map(); }
  void Wheel(int notches, float x, float y) { driver.Wheel(notches, x, y); }
  // The level of an upgrade as "profiles.xml" holds it; -100 when it is not there.
  int SavedLevel(int id) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile((driver.userFolder() + "/profiles.xml").c_str()) != tinyxml2::XML_SUCCESS) return -100;
    for (const tinyxml2::XMLElement* profile = doc.RootElement() ? doc.RootElement()->FirstChildElement() : nullptr;
         profile; profile = profile->NextSiblingElement()) {
      const tinyxml2::XMLElement* upgrades = profile->FirstChildElement("upgrades");
      for (const tinyxml2::XMLElement* u = upgrades ? upgrades->FirstChildElement("upgrade") : nullptr; u;
           u = u->NextSiblingElement("upgrade")) {
        if (u->IntAttribute("id", -1) == id) return u->IntAttribute("level", -100);
      }
    }
    return -100;
  }

  e2e::GameDriver driver;
};

TEST_F(ShopE2eTest, FromAWonLevelThroughTheShopToTheNext) {
  map().lives = map().livesAtStart;
  map().scoreKeeper().addGems(20);
  driver.Key(SDLK_w);
  driver.Step(2);
  auto* result = dynamic_cast<HUDLevelResultWindow*>(driver.hud().topWindow());
  ASSERT_NE(result, nullptr);
  for (int i = 0; i < 6 && result->phase != HUDLevelResultWindow::kDone; ++i) driver.Advance(60);
  driver.Step(1);
  const TDButtonFrame* done = result->findButton(L"done");
  ASSERT_NE(done, nullptr);
  driver.ClickCentre(done->rect);
  ASSERT_TRUE(driver.StepUntil([&] { return dynamic_cast<HUDShopWindow*>(driver.hud().topWindow()) != nullptr; }, 10));
  EXPECT_EQ(map().state, TDMap::kShop);
  auto& shop = *dynamic_cast<HUDShopWindow*>(driver.hud().topWindow());
  ASSERT_GE(shop.plates().size(), 5u);
  // After a result the way on is shown, the way back hidden.
  EXPECT_EQ(shop.buttons()[0]->visible, 1);
  EXPECT_EQ(shop.buttons()[1]->visible, 0);

  // Buy the first plate's next step where its button is drawn.
  const HUDShopItemPlate& plate = *shop.plates()[0];
  const int id = plate.upgradeId();
  const int gems = map().scoreKeeper().gems;
  ASSERT_TRUE(plate.affordable());
  const float buyX = plate.background().GetPosition().x + plate.buyContainer().GetPosition().x;
  const float buyY = plate.background().GetPosition().y + plate.buyContainer().GetPosition().y;
  driver.ClickDesign(buyX, buyY);
  driver.Step(1);
  EXPECT_EQ(map().profile().getUpgradeLevel(id), 0);
  EXPECT_LT(map().scoreKeeper().gems, gems);
  EXPECT_EQ(SavedLevel(id), 0);

  // One notch down the list.
  Wheel(-1, 500.0f, 300.0f);
  EXPECT_FLOAT_EQ(shop.scrollPosition(), 120.0f / 1024.0f);
  EXPECT_FALSE(driver.SavePng("shop_after_purchase", driver.ReadBack()).empty());
  Wheel(1, 500.0f, 300.0f);
  EXPECT_FLOAT_EQ(shop.scrollPosition(), 0.0f);

  driver.ClickCentre(shop.buttons()[0]->rect);
  ASSERT_TRUE(driver.StepUntil([&] { return map().state != TDMap::kShop; }, 10));
  EXPECT_EQ(map().episodeIndex, 0);
  EXPECT_EQ(map().levelIndex, 1);
  EXPECT_TRUE(map().state == TDMap::kPlaying || map().state == TDMap::kUnlockMessage) << map().state;
  driver.Step(2);
  const std::string frame = driver.SavePng("shop_next_level", driver.ReadBack());
  EXPECT_FALSE(frame.empty());
}

}  // namespace
