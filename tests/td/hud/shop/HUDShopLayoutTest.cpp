// The shop over a layout that lacks most of its parts: what is missing is left out (and
// logged), what is there still works.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Layer/Layer.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "tests/td/hud/ScreenFixture.h"

namespace test {
namespace {

class ShopLayoutTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Put("td/unlocks.csv", "0;0;10\n");
    std::string xml = "<upgrades>";
    for (int id = 1; id <= 5; ++id) {
      xml += "<upgrade id=\"" + std::to_string(id) +
             "\" section=\"0\" icon=\"nowhere\"><targets><target id=\"-1\"/></targets><steps><step cost_r=\"2\">"
             "<attributes><p name=\"maxHP\" value=\"1\"/></attributes></step></steps></upgrade>";
    }
    Put("td/upgrades.xml", xml + "</upgrades>");
  }
  void Make() {
    board.rootLayer = &root;
    hud = std::make_unique<HUD>(board, L"ui");
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    map->profile().setGems(10);
    map->scoreKeeper().gems = 10;
    map->showShop(1);
    hud->update(0.0f);
  }
  void TearDown() override {
    map.reset();
    hud.reset();
    ScreenTest::TearDown();
  }

  layer::Layer root;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;
};

TEST_F(ShopLayoutTest, MissingPartsAreLeftOut) {
  // Two buttons (no arrows), a plate origin and a lit buy picture; nothing else.
  PutFolder("td/shop", {{"button/return_ac", 800, 650, 100, 50, 0},
                        {"button/back_ac", 800, 650, 100, 50, 1},
                        {"item_plate/Layer_1", 300, 200, 500, 90, 2},
                        {"item_plate/buy_ac", 700, 220, 60, 40, 3}});
  Make();
  auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
  ASSERT_NE(shop, nullptr);
  ASSERT_EQ(shop->plates().size(), 5u);
  const HUDShopItemPlate& plate = *shop->plates()[0];
  EXPECT_EQ(plate.icon(), nullptr);
  EXPECT_EQ(plate.buyInactive(), nullptr);
  EXPECT_EQ(plate.gemIcon(), nullptr);
  EXPECT_EQ(plate.star(0), nullptr);
  ASSERT_NE(plate.buyActive(), nullptr);
  EXPECT_EQ(shop->slider(), nullptr);
  // The way out at place 1 is hidden, the other one leads out.
  EXPECT_EQ(shop->click(850, 675), "return_ac");

  // Scrolling has no slider to move, the list still follows.
  shop->onMouseWheel(-1024);
  EXPECT_FLOAT_EQ(shop->scrollPosition(), 1.0f);
  EXPECT_FLOAT_EQ(shop->list().GetPosition().y, -210.0f);
  shop->onMouseWheel(1024);

  // The buy button as drawn: its place in the layout, the plate 300 pixels in.
  shop->onMouseDown(701, 221);
  EXPECT_EQ(map->profile().getUpgradeLevel(1), 0);
  EXPECT_EQ(map->scoreKeeper().gems, 8);
  shop->update(0.1f);
}

TEST_F(ShopLayoutTest, NoLayoutAtAll) {
  Make();
  auto* shop = dynamic_cast<HUDShopWindow*>(hud->topWindow());
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->plates().size(), 5u);
  EXPECT_TRUE(shop->buttons().empty());
  shop->onMouseWheel(-120);
  shop->onMouseMove(10, 300);
  shop->onMouseDown(10, 300);
  EXPECT_EQ(shop->click(10, 300), "");
  shop->update(0.1f);
}

}  // namespace
}  // namespace test
