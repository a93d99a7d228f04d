#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticle.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/combat/TDSpell.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "tests/td/support/TDInputHud.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

// Level 0 of episode 0: a road along y = 600 from the spawn (100, 600) to the goal (500, 600)
// and a wave due far in the future, whose hint marker (40 x 40) lies at the spawn. Spots:
//   #0 (300, 300) free;  #1 (500, 300) 50 gold;  #2 (300, 450) 3 gems;  #3 (500, 450) both.
// Towers of the build menu, in store order: 10000 (70.9 gold), 20000 (30), 130 (40.9 gold,
// two tiers at 15, upgrade 1301 for 61.5). Sell ratio 0.75. Spells 0 and 4 (prototypes 3000
// and 3004). Level 1 of episode 0 unlocks tower 20000 when it starts.
class TDPlayerInputTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    using test::SheetRow;
    std::string layers = "<Layers>\n";
    const struct {
      const char* name;
      int width, height;
    } art[] = {{"spots/s", 64, 60}, {"spots/g", 50, 40}, {"spots/p", 30, 30}, {"ui/wave_hint", 40, 40}};
    for (const auto& a : art) {
      layers += std::string("<Layer name=\"") + a.name + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(a.width) +
                "\" height=\"" + std::to_string(a.height) + "\" opacity=\"255\" ind=\"0\"/>\n";
      Put(std::string("td/data/ui_parts/") + a.name + ".png", "png");
    }
    Put("td/data/ui_parts/layers.xml", layers + "</Layers>\n");

    Put("td/units_sheet.csv", SheetRow({{"id", "1"}, {"health", "10"}, {"speed", "40"}}));
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "10000"}, {"type", "1"}, {"r", "100"}, {"cost", "70.9"}}) +
            SheetRow({{"id", "20000"}, {"type", "1"}, {"r", "100"}, {"cost", "30"}}) +
            SheetRow({{"id", "130"}, {"type", "1"}, {"r", "100"}, {"cost", "40.9"}, {"tierUpdates", "2"},
                      {"tierCost", "15"}, {"tierK", "0.5"}}) +
            SheetRow({{"id", "1301"}, {"parent", "130"}, {"levelid", "1"}, {"r", "120"}, {"cost", "61.5"}}));
    Put("td/ammo_sheet.csv", SheetRow({{"id", "3000"}, {"strength", "7"}, {"r", "100"}, {"speed", "2"}}) +
                                 SheetRow({{"id", "3004"}, {"strength", "7"}, {"r", "100"}, {"speed", "2"}}));
    Put("td/spells_sheet.csv", ";3000;a.png;b.png;0\n;3004;a.png;b.png;4\n");
    Put("td/unlocks.csv", "0;0;-1\n0;1;20000\n");
    Put("td/setup_sheet.csv", "0;0.75\n");

    auto param = [](const char* name, float value) {
      return std::string("<param name=\"") + name + "\" value=\"" + std::to_string(value) + "\"/>";
    };
    auto spot = [&](int x, int y, int type, int gold, int gems) {
      return "<spot x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">" + param("type", type) +
             param("cost_gold", gold) + param("cost_real", gems) + param("radius_mult", 1) +
             param("damage_mult", 1) + param("income_mult", 1) + "</spot>";
    };
    const std::string level =
        "<li>x/td/data/none/</li><budget>1000</budget>"
        "<waves><wave timeout=\"1000\" spawn=\"-1\"><u id=\"1\" upgrade=\"1\"/></wave></waves>"
        "<points><p id=\"1\" x=\"100\" y=\"600\"><param name=\"spawn\" value=\"1\"/></p>"
        "<p id=\"2\" x=\"300\" y=\"600\"/><p id=\"3\" x=\"500\" y=\"600\"><param name=\"goal\" value=\"1\"/></p>"
        "</points><links><l sid=\"1\" eid=\"2\" anchor_x=\"200\" anchor_y=\"600\"/>"
        "<l sid=\"2\" eid=\"3\" anchor_x=\"400\" anchor_y=\"600\"/></links><spots>" +
        spot(300, 300, 0, 0, 0) + spot(500, 300, 1, 50, 0) + spot(300, 450, 2, 0, 3) + spot(500, 450, 1, 50, 3) +
        "</spots>";
    PutLevel("td/level_01_01.xml", level);
    PutLevel("td/level_01_02.xml", level);
    Start();
  }
  void TearDown() override {
    map.reset();
    TDLevelTest::TearDown();
  }

  // A fresh map playing level 0.
  TDMap& Start() {
    map.reset();  // one map at a time: a map releases the sprite sets when it goes
    map = std::make_unique<TDMap>(io.ports());
    EXPECT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    EXPECT_EQ(map->state, TDMap::kPlaying);
    return *map;
  }

  TDScoreKeeper& Score() { return map->scoreKeeper(); }
  void Press(int x, int y) { map->onMouseDown(x, y); }
  void Release(int x, int y) { map->onMouseUp(x, y); }
  // Lets a menu finish opening or closing.
  void Settle() { map->update(0.25f); }

  TDSpotFrame& Frame(int spot) {
    for (const auto& frame : map->spotLayer()->frames())
      if (frame->name == L"#" + std::to_wstring(spot)) return *frame;
    ADD_FAILURE() << "no frame #" << spot;
    return *map->spotLayer()->frames().front();
  }
  void ReleaseOn(int spot) {
    const TDSpotFrame& f = Frame(spot);
    Release(f.rect.x + f.rect.width / 2, f.rect.y + f.rect.height / 2);
  }
  // Where the open menu shows the item of that value.
  std::pair<int, int> ItemPoint(int value) {
    EXPECT_NE(map->contextMenu, nullptr);
    if (!map->contextMenu) return {0, 0};
    const TDContextMenu& menu = *map->contextMenu;
    EXPECT_EQ(menu.state, TDContextMenu::kOpen);
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
      if (menu.items[i]->value != value) continue;
      const math::Vector2 p = menu.itemPosition(i);
      return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    ADD_FAILURE() << "no item " << value;
    return {0, 0};
  }
  void PressItem(int value) {
    const auto [x, y] = ItemPoint(value);
    Press(x, y);
  }
  std::vector<int> MenuValues() const {
    std::vector<int> out;
    for (const auto& item : map->contextMenu->items) out.push_back(item->value);
    return out;
  }
  std::vector<const TDSpell*> Spells() const {
    std::vector<const TDSpell*> out;
    for (const auto& bullet : map->bullets().bullets())
      if (const auto* spell = dynamic_cast<const TDSpell*>(bullet.get())) out.push_back(spell);
    return out;
  }

  test::InputPorts io;  // outlives the map, whose emitters point into its records
  std::unique_ptr<TDMap> map;
};

TEST_F(TDPlayerInputTest, SpotReleasesOpenCloseAndReplaceMenus) {
  ReleaseOn(0);  // a free spot is bought: the build menu
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kBuildMenu);
  EXPECT_EQ(map->contextMenu->spotFrame, &Frame(0));
  EXPECT_EQ(map->contextMenu->centreX, 300.0f);
  EXPECT_EQ(map->contextMenu->centreY, 300.0f);
  EXPECT_EQ(MenuValues(), (std::vector<int>{10000, 20000, 130}));
  EXPECT_EQ(io.played("context_in"), 1);

  Settle();
  const auto [ix, iy] = ItemPoint(20000);
  map->onMouseMove(ix, iy);
  EXPECT_EQ(map->contextMenu->hoveredValue, 20000);
  EXPECT_EQ(io.hud.moves, 1);

  ReleaseOn(0);  // the same spot again: closed with the animation
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
  EXPECT_EQ(io.played("context_out"), 1);
  Settle();
  EXPECT_EQ(map->contextMenu, nullptr);

  ReleaseOn(1);
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kBuySpotMenu);
  EXPECT_EQ(map->contextMenu->centreX, 500.0f);
  EXPECT_EQ(map->contextMenu->centreY, 300.0f);
  const TDContextMenu* open = map->contextMenu.get();
  Release(700, 150);  // empty ground: the menu stays as it is
  EXPECT_EQ(map->contextMenu.get(), open);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kOpening);

  ReleaseOn(0);  // another spot: the menu goes at once and none opens
  EXPECT_EQ(map->contextMenu, nullptr);
  EXPECT_EQ(io.played("context_out"), 1);
  EXPECT_EQ(io.played("context_in"), 2);

  // With a reserved spot only that spot opens a menu.
  map->reservedSpot = 1;
  for (int spot : {0, 2, 3}) {
    ReleaseOn(spot);
    EXPECT_EQ(map->contextMenu, nullptr) << spot;
  }
  ReleaseOn(1);
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->spotFrame, &Frame(1));
}

TEST_F(TDPlayerInputTest, BuySpotMenuLabelsThePrices) {
  struct Case {
    int spot;
    const wchar_t* label;
  };
  for (const Case& c : {Case{1, L"$50"}, Case{2, L"#3"}, Case{3, L"$50; #3"}}) {
    map->contextMenu.reset();
    ReleaseOn(c.spot);
    ASSERT_NE(map->contextMenu, nullptr) << c.spot;
    const TDContextMenu& menu = *map->contextMenu;
    EXPECT_EQ(menu.kind, TDContextMenu::kBuySpotMenu);
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0]->index, 1);
    EXPECT_EQ(menu.items[0]->value, 1);
    EXPECT_EQ(menu.items[0]->label, c.label);
  }
}

TEST_F(TDPlayerInputTest, BuyingASpotTakesGoldAndGemsOrNothing) {
  struct Case {
    int gold, gems;
    bool bought;
  };
  // The purchase is recorded in the profile: the failing cases go first.
  for (const Case& c : {Case{49, 3, false}, Case{50, 2, false}, Case{50, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.gold << " gold " << c.gems << " gems");
    Start();
    io.tutorial.events.clear();
    const int sounds = io.played("buySpot");
    Score().gold = c.gold;
    Score().gems = c.gems;
    map->profile().setGems(c.gems);
    TDSpotFrame& frame = Frame(3);
    ReleaseOn(3);
    Settle();
    PressItem(1);

    EXPECT_EQ(io.played("buySpot"), sounds + 1);
    ASSERT_NE(map->contextMenu, nullptr);
    EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
    EXPECT_EQ(map->profile().isSpotOwned(L"#3", 0, 0), c.bought);
    EXPECT_EQ(map->spots()[3]->bought, c.bought);
    EXPECT_EQ(Score().gold, c.bought ? 0 : c.gold);
    EXPECT_EQ(Score().goldSpent, c.bought ? 50 : 0);
    EXPECT_EQ(Score().gems, c.bought ? 0 : c.gems);
    EXPECT_EQ(map->profile().getGems(), c.bought ? 0 : c.gems);
    EXPECT_EQ(frame.image, map->spotLayer()->spotImage(c.bought ? 0 : 1));
    EXPECT_EQ(io.heard("buildspot_bought"), c.bought);
  }
  // Bought, the spot offers towers, also in the next start of the level.
  Settle();
  ReleaseOn(3);
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kBuildMenu);
  Start();
  EXPECT_TRUE(map->spots()[3]->bought);
}

TEST_F(TDPlayerInputTest, BuildingChargesThePriceOrKeepsTheMenuOpen) {
  ReleaseOn(0);
  Settle();
  Score().gold = 70;  // the price is 70.9
  PressItem(10000);
  EXPECT_TRUE(map->towers.empty());
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kOpen);
  EXPECT_EQ(Score().gold, 70);
  EXPECT_TRUE(Frame(0).active);
  EXPECT_FALSE(io.heard("tower_built"));

  Score().gold = 100;
  PressItem(10000);
  ASSERT_EQ(map->towers.size(), 1u);
  const TDTower& tower = *map->towers[0];
  EXPECT_EQ(tower.baseProto, map->prototypes().find(10000));
  EXPECT_EQ(tower.spotFrame, &Frame(0));
  EXPECT_EQ(tower.position.x, 300.0f);
  EXPECT_EQ(tower.position.y, 300.0f);
  EXPECT_EQ(Score().gold, 30);
  EXPECT_EQ(Score().goldSpent, 70);
  EXPECT_FALSE(Frame(0).active);
  EXPECT_TRUE(io.heard("tower_built"));
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
}

TEST_F(TDPlayerInputTest, APressOnAVisibleMenuNeverReachesTheHudOrTheTutorial) {
  Press(700, 150);  // no menu: the HUD and the tutorial have it
  EXPECT_EQ(io.hud.presses, 1);
  EXPECT_EQ(io.tutorial.presses, 1);

  ReleaseOn(0);
  Settle();
  const auto [x, y] = ItemPoint(20000);
  map->contextMenu.reset();
  ReleaseOn(0);  // opening: its items do not answer yet
  Press(x, y);
  EXPECT_TRUE(map->towers.empty());
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
  Press(700, 150);  // closing, but still shown
  Settle();
  EXPECT_EQ(map->contextMenu, nullptr);

  ReleaseOn(0);
  Settle();
  Press(700, 150);  // open, past every item
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
  EXPECT_EQ(io.hud.presses, 1);
  EXPECT_EQ(io.tutorial.presses, 1);
  EXPECT_TRUE(map->towers.empty());
}

TEST_F(TDPlayerInputTest, TiersThenTheUpgradeThenTheSale) {
  Score().gold = 1000;
  ReleaseOn(0);
  Settle();
  PressItem(130);
  Settle();
  ASSERT_EQ(map->towers.size(), 1u);
  TDTower& tower = *map->towers[0];
  EXPECT_EQ(Score().gold, 960);  // 40.9 charged as 40

  auto openTowerMenu = [&] {
    Release(300, 300);  // the spot's frame is inactive: the tower answers
    ASSERT_NE(map->contextMenu, nullptr);
    EXPECT_EQ(map->contextMenu->tower, &tower);
    EXPECT_EQ(map->contextMenu->centreX, 300.0f);
    EXPECT_EQ(map->contextMenu->centreY, 300.0f);
    Settle();
  };
  for (int tier = 1; tier <= 2; ++tier) {
    openTowerMenu();
    EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kTierMenu);
    PressItem(1);
    Settle();
    EXPECT_EQ(tower.tier, tier);
    EXPECT_EQ(tower.levelid, 0);
    EXPECT_EQ(Score().gold, 960 - 15 * tier);
  }
  openTowerMenu();
  EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kTowerMenu);
  EXPECT_EQ(MenuValues(), (std::vector<int>{0, 1}));
  PressItem(1);
  Settle();
  EXPECT_EQ(tower.levelid, 1);
  EXPECT_EQ(tower.tier, 0);
  EXPECT_EQ(Score().gold, 930 - 61);

  // Sold: the prices taken whole (61 + 40), then the ratio rounded down: 75.75 gives 75.
  openTowerMenu();
  Release(300, 300);  // a second release on the tower closes its menu
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
  Settle();
  openTowerMenu();
  const int built = io.particles.count("build");
  PressItem(0);
  EXPECT_TRUE(map->towers.empty());
  EXPECT_EQ(Score().gold, 869 + 75);
  EXPECT_TRUE(Frame(0).active);
  EXPECT_EQ(io.played("sellTower"), 1);
  EXPECT_EQ(io.particles.count("build"), built + 1);
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->tower, nullptr);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kClosing);
  Settle();
  ReleaseOn(0);  // the spot takes a tower again
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->kind, TDContextMenu::kBuildMenu);
}

TEST_F(TDPlayerInputTest, CallingTheNextWaveEarlyPaysTwoGoldASecond) {
  struct Case {
    int block;
    bool allowed;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.block);
    Start();
    map->update(0.1f);  // the wave starts and marks its spawn
    TDWaveHint& hint = map->waveHint();
    ASSERT_TRUE(hint.showsMarkers());
    const float next = hint.nextWaveTime;
    map->waves().setClock(next - 7.9f);
    const int gold = Score().gold;
    const int presses = io.hud.presses;
    map->floatingIcons().clear();
    io.tutorial.events.clear();
    io.hud.block = c.block;

    Press(120, 600);  // on the marker
    if (c.allowed) {
      EXPECT_EQ(Score().gold, gold + 15);
      EXPECT_EQ(test::iconTexts(map->floatingIcons()), std::vector<std::string>{"4:+ 15"});
      EXPECT_FALSE(hint.showsMarkers());
      EXPECT_EQ(map->waves().clock(), next);
      for (const TDWaveProto* wave : map->waves().activeWaves()) EXPECT_EQ(wave->clock, next);
      EXPECT_TRUE(io.heard("wave_forced"));
      EXPECT_EQ(io.hud.presses, presses + 1);  // the press goes on
    } else {
      EXPECT_EQ(Score().gold, gold);
      EXPECT_TRUE(map->floatingIcons().icons().empty());
      EXPECT_TRUE(hint.showsMarkers());
      EXPECT_EQ(map->waves().clock(), next - 7.9f);
      EXPECT_EQ(io.hud.presses, presses);  // the press ends at the marker
    }
  }
}

// Wave times are level data: whatever they say, calling the wave never takes gold, never
// overflows, and never turns the clock back (where the wave's later units would never come).
TEST_F(TDPlayerInputTest, CallingAWaveOfExtremeTimesNeverTakesGold) {
  struct Case {
    const char* x;  // of the wave's first unit
    const char* timeout;
    bool second;    // a second unit, due 1 s into the wave
    int bonus;
  };
  const std::vector<Case> cases = {
      {"90", "0", false, 3},  // (2 - 0.1) x 2
      {"-1e30", "0", true, 0},  // due 2e28 s ago
      {"-3.4e38", "0", true, 0},
      {"0", "-2147483648", false, 0},
      {"1e30", "0", false, 444444},  // a unit due that late counts as 1e7 / 45 s
      {"3.4e38", "2147483647", false, 20000000},  // the least of the waves' times, at most 1e7 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.timeout);
    PutLevel("td/level_01_01.xml",
             std::string("<li>x/td/data/none/</li><budget>1000</budget><waves><wave timeout=\"") + c.timeout +
                 "\" spawn=\"-1\"><u id=\"1\" upgrade=\"1\" x=\"" + c.x + "\"/>" +
                 (c.second ? "<u id=\"1\" upgrade=\"1\" x=\"45\"/>" : "") +
                 "</wave></waves>"
                 "<points><p id=\"1\" x=\"100\" y=\"600\"><param name=\"spawn\" value=\"1\"/></p>"
                 "<p id=\"2\" x=\"500\" y=\"600\"><param name=\"goal\" value=\"1\"/></p></points>"
                 "<links><l sid=\"1\" eid=\"2\" anchor_x=\"300\" anchor_y=\"600\"/></links><spots/>");
    Start();
    map->update(0.1f);  // the wave starts and marks its spawn
    ASSERT_TRUE(map->waveHint().showsMarkers());
    const float clock = map->waves().clock();
    const float next = map->waveHint().nextWaveTime;
    const int gold = Score().gold;
    map->floatingIcons().clear();

    Press(120, 600);  // on the marker
    EXPECT_EQ(Score().gold, gold + c.bonus);
    EXPECT_EQ(test::iconTexts(map->floatingIcons()), std::vector<std::string>{"4:+ " + std::to_string(c.bonus)});
    EXPECT_FALSE(map->waveHint().showsMarkers());
    EXPECT_EQ(map->waves().clock(), std::max(clock, next));

    if (c.second) {
      // The wave goes on from where it was: its second unit comes a second in.
      for (int i = 0; i < 12; ++i) map->update(0.1f);
      EXPECT_EQ(map->waves().units().size(), 2u);
    }
  }
}

TEST_F(TDPlayerInputTest, HudButtonsWhilePlaying) {
  struct Case {
    const char* name;
    int block;
    float speed;  // from 0.5
    int state;
    std::vector<std::string> calls;
    bool gamePlay;
    bool menu;  // the release went on to the spot under it
  };
  const std::vector<Case> cases = {
      {"pause_btn", 3, 0.0f, TDMap::kPlaying, {}, false, false},
      {"play_btn", 1, 1.0f, TDMap::kPlaying, {}, true, false},
      {"play_btn", 2, 0.5f, TDMap::kPlaying, {}, false, false},
      {"speed_btn", 0, 2.0f, TDMap::kPlaying, {}, false, false},
      {"speed_btn", 1, 0.5f, TDMap::kPlaying, {}, false, false},
      {"options_btn", 2, 0.5f, TDMap::kIngameMenu, {"ingameMenu"}, false, false},
      {"pause_btn_ac", 0, 0.5f, TDMap::kPlaying, {}, false, false},
      {"speed_btn_ac", 0, 0.5f, TDMap::kPlaying, {}, false, false},
      {"ok", 0, 0.5f, TDMap::kPlaying, {"pop"}, false, false},
      {"other", 0, 0.5f, TDMap::kPlaying, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " block " << c.block);
    map->state = TDMap::kPlaying;
    map->speed = 0.5f;
    map->contextMenu.reset();
    io.hud.calls.clear();
    io.tutorial.events.clear();
    io.hud.name = c.name;
    io.hud.block = c.block;
    const int clicks = io.played("simple");
    ReleaseOn(0);
    EXPECT_EQ(map->speed, c.speed);
    EXPECT_EQ(map->state, c.state);
    EXPECT_EQ(io.hud.calls, c.calls);
    EXPECT_EQ(io.heard("game_play"), c.gamePlay);
    EXPECT_EQ(map->contextMenu != nullptr, c.menu);
    EXPECT_EQ(io.played("simple"), clicks + 1);
    if (c.speed != 0.5f) {
      EXPECT_EQ(io.hud.buttons["pause_btn_ac"], c.speed == 0.0f);
      EXPECT_EQ(io.hud.buttons["play_btn_ac"], c.speed == 1.0f);
      EXPECT_EQ(io.hud.buttons["speed_btn_ac"], c.speed == 2.0f);
    }
  }
}

// Whichever way a level is left, its effects go with it: the ambient emitters of its art's
// "fx" places (running on their own, on every screen), hit and sell effects, beams, floating
// icons, effect sprites (a disabled tower's overlay among them: the tower lets go of it),
// shots, lying gems and a spell chosen and not cast, whose aiming emitter stands still. A
// restart or the next level starts its own ambient emitters again.
TEST_F(TDPlayerInputTest, TheLevelsEffectsEndWithItWhicheverWayItIsLeft) {
  Put("td/data/meadow/layers.xml", R"(<Layers>
      <Layer name="fx/a" x="10" y="20" width="4" height="4" opacity="255" ind="0"/>
      <Layer name="fx/b" x="60" y="70" width="4" height="4" opacity="255" ind="1"/>
    </Layers>)");
  for (const char* path : {"td/level_01_01.xml", "td/level_01_02.xml"}) {
    std::stringstream text;
    text << std::ifstream(dir / path).rdbuf();
    std::string level = text.str();
    const std::string none = "x/td/data/none/";
    level.replace(level.find(none), none.size(), "x/td/data/meadow/");
    Put(path, level);
  }
  auto liveAmbient = [&] {
    int live = 0;
    for (const test::EmitterRecord* r : io.particles.named("btfly")) live += r->deleted ? 0 : 1;
    return live;
  };
  struct Case {
    const char* what;
    int state;
    const char* name;
    int returnAction;
    int wantState;
  };
  const std::vector<Case> cases = {
      {"in-game menu: main menu", TDMap::kIngameMenu, "mmenu", -1, TDMap::kMainMenu},
      {"in-game menu: levels", TDMap::kIngameMenu, "levels", -1, TDMap::kLevelSelect},
      {"in-game menu: restart", TDMap::kIngameMenu, "restart", -1, TDMap::kPlaying},
      {"won: episodes", TDMap::kWon, "menu", -1, TDMap::kEpisodeSelect},
      {"won: shop", TDMap::kWon, "done", -1, TDMap::kShop},
      {"lost: restart", TDMap::kLost, "restart", -1, TDMap::kPlaying},
      {"shop: the next level", TDMap::kShop, "return_ac", 2, TDMap::kUnlockMessage},
      {"shop: the level again", TDMap::kShop, "return_ac", 1, TDMap::kPlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    map->update(0.1f);
    ASSERT_EQ(liveAmbient(), 2);
    const std::size_t first = io.particles.records.size() - 2;
    map->startEmitter("build", 300.0f, 300.0f);
    map->addEffect("hit", 300.0f, 300.0f);
    map->levelParticles.push_back(std::make_unique<TDParticle>(io.particles, "beam"));
    map->floatingIcons().add(300.0f, 300.0f, TDFloatingIcons::kMoney);
    const std::size_t made = io.particles.records.size();
    ASSERT_EQ(made - first, 5u);
    TDTower* tower = map->buildTower(*map->prototypes().find(20000), Frame(0));
    ASSERT_NE(tower, nullptr);
    auto overlay = std::make_unique<TDAnimatedSprite>(L"td/disabletower");
    overlay->loop = true;
    tower->disabledSprite = overlay.get();
    tower->disabledShown = true;
    map->effectSprites.push_back(std::move(overlay));
    ASSERT_TRUE(map->castSpell(0, 300.0f, 300.0f));
    ASSERT_FALSE(map->bullets().bullets().empty());
    auto gem = std::make_unique<TDTowerSpecial>();
    gem->state = TDTowerSpecial::kLying;
    map->pickups.push_back(std::move(gem));
    map->selectedSpell = 0;
    ASSERT_NE(map->activeEmitter(), nullptr);
    const test::EmitterRecord& aiming = *io.particles.last("active");

    map->state = c.state;
    map->shopReturnAction = c.returnAction;
    io.hud.name = c.name;
    Release(10, 10);
    ASSERT_EQ(map->state, c.wantState);
    test::CloseUnlockMessage(*map);
    const double aimed = aiming.updated;
    map->update(0.1f);
    for (std::size_t i = first; i < made; ++i) {
      EXPECT_TRUE(io.particles.records[i]->deleted) << io.particles.records[i]->name;
    }
    EXPECT_TRUE(map->floatingIcons().icons().empty());
    EXPECT_TRUE(map->effectSprites.empty());
    EXPECT_TRUE(map->bullets().bullets().empty());
    EXPECT_TRUE(map->pickups.empty());
    for (const auto& standing : map->towers) {
      EXPECT_EQ(standing->disabledSprite, nullptr);
      EXPECT_FALSE(standing->disabledShown);
    }
    EXPECT_EQ(map->selectedSpell, -1);
    EXPECT_EQ(aiming.updated, aimed);
    // Only a level played again has butterflies: its own.
    EXPECT_EQ(liveAmbient(), map->state == TDMap::kPlaying ? 2 : 0);
  }
}

// A level's end drops a spell chosen and not cast: won or lost, the result stands over a level
// whose aiming emitter no longer moves.
TEST_F(TDPlayerInputTest, AChosenSpellEndsWithTheLevel) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    Start();
    map->selectedSpell = 0;
    const test::EmitterRecord& aiming = *io.particles.last("active");
    if (won) {
      map->win();
    } else {
      map->lose();
    }
    EXPECT_EQ(map->selectedSpell, -1);
    const double aimed = aiming.updated;
    map->update(0.1f);
    EXPECT_EQ(aiming.updated, aimed);
  }
}

// The buttons stand in slot order for the unlocked spells only: slot 1 holds spell 4.
TEST_F(TDPlayerInputTest, SpellButtonsAreSelectedBySlot) {
  io.hud.spells = {0, 4};
  struct Refused {
    int hit;
    int block;
  };
  for (const Refused& r : {Refused{TDHud::kHitOwnButton, 0}, Refused{TDHud::kHitCooling, 0}, Refused{2, 0},
                           Refused{0, 1}}) {
    io.hud.hit = r.hit;
    io.hud.block = r.block;
    Release(400, 200);
    EXPECT_EQ(map->selectedSpell, -1) << r.hit << " block " << r.block;
  }
  io.hud.block = 0;

  // Spell 4 takes effect at once where the button is released, without its sound tag.
  io.hud.hit = 1;
  Release(400, 200);
  EXPECT_EQ(map->selectedSpell, -1);
  ASSERT_EQ(Spells().size(), 1u);
  EXPECT_EQ(Spells()[0]->protoId, 3004);
  EXPECT_EQ(Spells()[0]->position.x, 400.0f);
  EXPECT_EQ(Spells()[0]->position.y, 200.0f);
  EXPECT_EQ(io.hud.cooldowns, std::vector<int>{1});
  EXPECT_EQ(io.played("spell4"), 0);

  // Spell 0 waits for a press on the map.
  io.hud.hit = 0;
  Release(400, 200);
  EXPECT_EQ(map->selectedSpell, 0);
  ASSERT_NE(io.particles.last("active"), nullptr);
  EXPECT_EQ(io.particles.last("active")->x, 800.0f);  // on the button
  EXPECT_EQ(io.particles.last("active")->y, 720.0f);
  EXPECT_EQ(Spells().size(), 1u);
  const int presses = io.hud.presses;
  io.hud.hit = TDHud::kHitNone;
  Press(420, 210);
  EXPECT_EQ(map->selectedSpell, -1);
  ASSERT_EQ(Spells().size(), 2u);
  EXPECT_EQ(Spells()[1]->protoId, 3000);
  EXPECT_EQ(Spells()[1]->position.x, 420.0f);
  EXPECT_EQ(Spells()[1]->position.y, 210.0f);
  EXPECT_EQ(io.played("spell0"), 1);
  EXPECT_EQ(io.hud.cooldowns, (std::vector<int>{1, 0}));
  EXPECT_EQ(io.hud.presses, presses);  // the cast takes the press

  // A release on the selected button takes the selection back.
  io.hud.hit = 0;
  Release(400, 200);
  EXPECT_EQ(map->selectedSpell, 0);
  Release(400, 200);
  EXPECT_EQ(map->selectedSpell, -1);
  io.hud.hit = TDHud::kHitNone;
  Press(420, 210);
  EXPECT_EQ(Spells().size(), 2u);
  EXPECT_EQ(io.hud.presses, presses + 1);
}

TEST_F(TDPlayerInputTest, MenuScreens) {
  // Level 0 won: level 1 opens in the level selection.
  TDLevelResult won;
  won.stars = 3;
  map->profile().saveLevelResult(0, 0, won);
  ASSERT_EQ(map->profile().getNextLevel(0), 1);

  struct Case {
    int state;
    const char* name;
    int hit = TDHud::kHitNone;
    bool press = false;
    const wchar_t* lastMenu = L"";
    int level = 0;
    int returnAction = -1;
    int wantState = 0;
    std::vector<std::string> calls = {};
    const char* event = "";
    float speed = -1.0f;  // unchecked
    bool reachesHud = false;
    int episode = 0;
    int wantLevel = 0;
    const wchar_t* wantLastMenu = nullptr;  // unchecked
  };
  const std::vector<Case> cases = {
      {.state = 1, .name = "done", .wantState = 8, .calls = {"pop", "shop1"}},
      {.state = 2, .name = "close", .wantState = 8, .calls = {"pop", "shop1"}},
      {.state = 2, .name = "menu", .wantState = 5, .calls = {"pop", "episodeSelect"}},
      {.state = 1, .name = "restart", .wantState = 0, .speed = 1.0f},
      {.state = 3, .name = "done", .wantState = 3},
      {.state = 4, .name = "resume", .wantState = 0, .calls = {"pop"}},
      {.state = 4, .name = "close", .wantState = 0, .calls = {"pop"}},
      {.state = 4, .name = "restart", .wantState = 0, .calls = {"pop"}, .speed = 1.0f},
      {.state = 4, .name = "mmenu", .wantState = 7, .calls = {"pop", "mainMenu"}},
      {.state = 4, .name = "options", .wantState = 4},
      {.state = 4, .name = "levels", .wantState = 6, .calls = {"pop", "levelSelect"}},
      {.state = 5, .name = "back", .wantState = 7, .calls = {"pop", "mainMenu"}},
      {.state = 5, .name = "", .hit = 1, .wantState = 6, .calls = {"pop", "levelSelect"}, .episode = 1},
      {.state = 5, .name = "", .hit = 2, .wantState = 5},  // the plate of the episode to come
      {.state = 5, .name = "", .hit = -1, .wantState = 5},
      {.state = 6, .name = "back", .wantState = 5, .calls = {"pop", "episodeSelect"}},
      {.state = 6, .name = "upgrade", .wantState = 8, .calls = {"pop", "shop0"}},
      {.state = 6, .name = "", .hit = 2, .wantState = 6},  // not open yet
      {.state = 7, .name = "url", .wantState = 7},
      {.state = 7, .name = "play", .wantState = 14, .calls = {"nameInput"}, .wantLastMenu = L"mmenu"},
      {.state = 7, .name = "cloze", .wantState = 7},
      {.state = 7, .name = "options", .wantState = 7},
      {.state = 7, .name = "shop", .wantState = 8, .calls = {"pop", "shop0"}},
      {.state = 7, .name = "profile", .lastMenu = L"mmenu", .wantState = 13, .calls = {"pop", "profiles"},
       .wantLastMenu = L""},
      {.state = 8, .name = "back_ac", .lastMenu = L"mmenu", .wantState = 7, .calls = {"pop", "mainMenu"},
       .event = "shop_state_changed"},
      {.state = 8, .name = "back_ac", .lastMenu = L"levels", .wantState = 6, .calls = {"pop", "levelSelect"},
       .event = "shop_state_changed"},
      {.state = 8, .name = "back_ac", .wantState = 8, .event = "shop_state_changed"},
      {.state = 8, .name = "return_ac", .returnAction = 1, .wantState = 0, .calls = {"pop"},
       .event = "shop_state_changed"},
      {.state = 9, .name = "ok", .wantState = 9},
      {.state = 10, .name = "ok", .wantState = 10},
      {.state = 11, .name = "ok", .wantState = 11},
      {.state = 12, .name = "done", .wantState = 12},
      {.state = 13, .name = "back", .wantState = 7, .calls = {"pop", "mainMenu"}},
      {.state = 13, .name = "confirm", .wantState = 7, .calls = {"pop", "mainMenu"}},
      {.state = 13, .name = "create", .wantState = 14, .calls = {"nameInput"}},
      {.state = 13, .name = "rename", .wantState = 13},  // the unnamed profile
      {.state = 14, .name = "cancel", .lastMenu = L"mmenu", .wantState = 7, .calls = {"pop"}},
      {.state = 14, .name = "cancel", .wantState = 13, .calls = {"pop"}},
      {.state = 15, .name = "cancel", .wantState = 15},
      {.state = 16, .name = "ok", .wantState = 13, .calls = {"pop"}},
      {.state = 16, .name = "cancel", .wantState = 16},
      // Presses.
      {.state = 10, .name = "any", .press = true, .wantState = 0, .calls = {"pop"}, .speed = 1.0f},
      {.state = 10, .name = "any", .press = true, .level = 1, .wantState = 11, .calls = {"pop", "unlock 20000"},
       .speed = 0.0f, .wantLevel = 1},
      {.state = 10, .name = "", .press = true, .wantState = 10, .reachesHud = true},
      {.state = 11, .name = "ok", .press = true, .wantState = 0, .calls = {"pop"}, .event = "unlock_window_close",
       .speed = 1.0f, .reachesHud = true},
      {.state = 11, .name = "next", .press = true, .wantState = 11, .reachesHud = true},
      {.state = 12, .name = "done", .press = true, .wantState = 7, .calls = {"pop", "mainMenu"}, .reachesHud = true},
      {.state = 4, .name = "resume", .press = true, .wantState = 4, .reachesHud = true},
      // Last: loads level 1, whose start presents what it unlocks.
      {.state = 6, .name = "", .hit = 1, .wantState = 11, .calls = {"pop", "unlock 20000"},
       .event = "level_1_2_start", .speed = 0.0f, .wantLevel = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " '" << c.name << "' hit " << c.hit
                                    << (c.press ? " press" : " release"));
    map->state = c.state;
    map->episodeIndex = 0;
    map->levelIndex = c.level;
    map->lastMenu = c.lastMenu;
    map->shopReturnAction = c.returnAction;
    map->savedReturnState = TDMap::kProfiles;
    map->speed = 0.5f;
    io.hud.name = c.name;
    io.hud.hit = c.hit;
    io.hud.calls.clear();
    io.hud.fadeState = -1;
    io.tutorial.events.clear();
    const int presses = io.hud.presses;
    const int releases = io.hud.releases;
    const int tutorialPresses = io.tutorial.presses;
    const int shows = io.tutorial.shows;
    if (c.press) {
      Press(10, 10);
    } else {
      Release(10, 10);
    }
    EXPECT_EQ(map->state, c.wantState);
    EXPECT_EQ(io.hud.calls, c.calls);
    if (*c.event) {
      EXPECT_TRUE(io.heard(c.event)) << c.event;
    }
    if (c.speed >= 0.0f) {
      EXPECT_EQ(map->speed, c.speed);
    }
    EXPECT_EQ(map->episodeIndex, c.episode);
    EXPECT_EQ(map->levelIndex, c.wantLevel);
    if (c.wantLastMenu) {
      EXPECT_EQ(map->lastMenu, c.wantLastMenu);
    }
    if (c.press) {
      EXPECT_EQ(io.hud.presses - presses, c.reachesHud ? 1 : 0);
      EXPECT_EQ(io.tutorial.presses - tutorialPresses, c.reachesHud ? 1 : 0);
    } else {
      EXPECT_EQ(io.hud.releases, releases + 1);  // the HUD has every release first
    }
    const bool resumed = c.state == TDMap::kIngameMenu && !c.press &&
                         (std::string(c.name) == "resume" || std::string(c.name) == "close");
    EXPECT_EQ(io.tutorial.shows - shows, resumed ? 1 : 0);
    if (resumed || (c.press && c.wantState != c.state && c.state != TDMap::kSplash)) {
      EXPECT_EQ(io.hud.fadeState, 0);
    }
  }
  EXPECT_EQ(io.shell.options, 2);
  EXPECT_EQ(io.shell.quits, 1);
  EXPECT_EQ(system.opened, std::vector<std::string>{"website.url"});

  // The shop's "back" returns to the screen that opened it: the main menu and the level
  // selection remember themselves.
  io.hud.hit = TDHud::kHitNone;
  for (const auto& [menu, opener, state] :
       {std::tuple{"mmenu", "shop", TDMap::kMainMenu}, std::tuple{"levels", "upgrade", TDMap::kLevelSelect}}) {
    SCOPED_TRACE(menu);
    map->state = TDMap::kIngameMenu;
    map->lastMenu.clear();
    for (const char* name : {menu, opener, "back_ac"}) {
      io.hud.name = name;
      Release(10, 10);
    }
    EXPECT_EQ(map->state, state);
  }
}

// A release belongs to the window that had its press. Where the press closed that window (an
// unlock message's "ok"), another window joined before the release, or the window's own click
// closed it and opened the next screen (the name input's "ok" opening the episodes), the
// release does nothing more: it never reaches the screen that follows.
TEST_F(TDPlayerInputTest, AReleaseActsOnlyOnTheWindowThatHadItsPress) {
  struct Case {
    const char* what;
    int state;
    const char* name;
    bool press;
    std::uint64_t pressed;   // the top window at the press (0: none)
    std::uint64_t released;  // and at the release
    bool clickCloses;
    int wantState;
    std::vector<std::string> calls;  // of the press and the release
    int episode = 0;
  };
  const std::vector<Case> cases = {
      {"the name input's ok opens the episodes", TDMap::kNewProfileName, "ok", true, 3, 3, true,
       TDMap::kEpisodeSelect, {}},
      {"the unlock message's ok", TDMap::kUnlockMessage, "ok", true, 6, 0, false, TDMap::kPlaying, {"pop"}},
      {"a plate of the window pressed", TDMap::kEpisodeSelect, "", true, 4, 4, false, TDMap::kLevelSelect,
       {"pop", "levelSelect"}, 1},
      {"a window joined after the press", TDMap::kEpisodeSelect, "", true, 0, 4, false, TDMap::kEpisodeSelect, {}},
      {"the press closed its window", TDMap::kEpisodeSelect, "", true, 4, 0, false, TDMap::kEpisodeSelect, {}},
      {"a release without a press", TDMap::kEpisodeSelect, "", false, 0, 4, false, TDMap::kLevelSelect,
       {"pop", "levelSelect"}, 1},
  };
  const TDSpotFrame& spot = Frame(0);  // under every point: a release in play would open its menu
  const int x = spot.rect.x + spot.rect.width / 2, y = spot.rect.y + spot.rect.height / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->state = c.state;
    map->episodeIndex = 0;
    map->contextMenu.reset();
    io.hud.name = c.name;
    io.hud.hit = 1;  // an episode's plate, or a spell button once no window is left
    io.hud.calls.clear();
    io.hud.onClick = nullptr;
    io.hud.top = c.pressed;
    if (c.press) Press(x, y);
    io.hud.top = c.released;
    if (c.clickCloses) {
      io.hud.onClick = [&] {
        map->state = TDMap::kEpisodeSelect;
        io.hud.top = 0;
      };
    }
    Release(x, y);
    EXPECT_EQ(map->state, c.wantState);
    EXPECT_EQ(map->episodeIndex, c.episode);
    EXPECT_EQ(io.hud.calls, c.calls);
    EXPECT_EQ(map->contextMenu, nullptr);
  }
  io.hud.onClick = nullptr;
}

TEST_F(TDPlayerInputTest, ProfileScreensWithNamedProfiles) {
  TDProfile& profile = map->profile();
  profile.createProfile(L"Ann");
  ASSERT_EQ(profile.currentName(), L"Ann");
  struct Case {
    int state;
    const char* name;
    int wantState;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{TDMap::kMainMenu, "play", TDMap::kEpisodeSelect, {"pop", "episodeSelect"}},
                        Case{TDMap::kProfiles, "rename", TDMap::kRenameProfile, {"nameInput"}}}) {
    map->state = c.state;
    io.hud.name = c.name;
    io.hud.calls.clear();
    Release(10, 10);
    EXPECT_EQ(map->state, c.wantState) << c.name;
    EXPECT_EQ(io.hud.calls, c.calls) << c.name;
  }

  // Five listed profiles (the hidden default one not counted): a message instead of a sixth,
  // which returns to the profiles.
  for (const wchar_t* name : {L"Bob", L"Cid", L"Dan", L"Eve"}) {
    map->state = TDMap::kProfiles;
    io.hud.name = "create";
    io.hud.calls.clear();
    Release(10, 10);
    EXPECT_EQ(map->state, TDMap::kNewProfileName);
    profile.createProfile(name);
  }
  map->state = TDMap::kProfiles;
  io.hud.name = "create";
  io.hud.calls.clear();
  Release(10, 10);
  EXPECT_EQ(map->state, TDMap::kModalMessage);
  EXPECT_EQ(map->savedReturnState, TDMap::kProfiles);
  EXPECT_EQ(io.hud.calls, std::vector<std::string>{"message profiles_error profiles_maxcount"});
  io.hud.name = "ok";
  io.hud.calls.clear();
  Release(10, 10);
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_EQ(io.hud.calls, std::vector<std::string>{"pop"});
}

TEST(TDLevelRecordTest, StarsByTheShareOfLivesKept) {
  struct Case {
    float lives, maxLives;
    int stars;
  };
  for (const Case& c : {Case{20, 20, 3}, Case{25, 25, 3}, Case{19.9f, 20, 2}, Case{10, 20, 2}, Case{9.9f, 20, 1},
                        Case{0.2f, 20, 1}, Case{0, 20, 0}, Case{-1, 20, 0}, Case{21, 20, 0}, Case{5, 0, 0},
                        Case{0, 0, 0}}) {
    EXPECT_EQ(TDMap::starsFor(c.lives, c.maxLives), c.stars) << c.lives << " of " << c.maxLives;
  }
}

TEST(TDLevelRecordTest, HealthBonusAndTotalScore) {
  TDScoreKeeper keeper;
  keeper.killScore = 120;
  keeper.comboBonus = 9;
  struct Case {
    float lives;
    int bonus;
  };
  for (const Case& c : {Case{25.0f, 2500}, Case{0.999f, 99}, Case{0.0f, 0}}) {
    SCOPED_TRACE(c.lives);
    const TDLevelResult record = keeper.makeLevelRecord(c.lives, 2);
    EXPECT_EQ(record.kills, 120);
    EXPECT_EQ(record.combo, 9);
    EXPECT_EQ(record.healthBonus, c.bonus);
    EXPECT_EQ(record.stars, 0);
    EXPECT_EQ(record.gems, 0);
    EXPECT_EQ(record.high, 0);
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(record.totalScore(), 120 + c.bonus);  // the combo bonus was paid as gold
  }
}

class TDLevelResultTest : public TDPlayerInputTest {};

TEST_F(TDLevelResultTest, SavedStarsAndTheBestScore) {
  ASSERT_EQ(map->livesAtStart, 25.0f);
  struct Step {
    int state;
    float lives;
    int kills;
    int stars;       // by the lives
    int savedStars;  // in the record: none for a lost level
    int best;
  };
  // The level's start made an empty record: the best score is there from the first result.
  for (const Step& s : {Step{TDMap::kLost, 25.0f, 300, 3, 0, 2800}, Step{TDMap::kWon, 12.5f, 100, 2, 2, 2800},
                        Step{TDMap::kWon, 25.0f, 600, 3, 3, 3100}}) {
    SCOPED_TRACE(s.kills);
    map->state = s.state;
    map->lives = s.lives;
    Score().killScore = s.kills;
    Score().comboBonus = 1000;  // no part of the score
    const TDMap::Outcome out = map->saveLevelResult();
    EXPECT_EQ(out.stars, s.stars);
    EXPECT_EQ(out.record.stars, s.savedStars);
    EXPECT_TRUE(out.hadRecord);
    EXPECT_EQ(out.bestScore, s.best);
    const std::unique_ptr<TDLevelResult> stored = map->profile().getLevelRecord(0, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->high, s.best);
  }
  EXPECT_EQ(map->profile().getLevelRecord(0, 0)->stars, 3);

  // Without a record the result is saved all the same, with no best score to show.
  map->episodeIndex = 1;
  map->levelIndex = 5;
  map->state = TDMap::kWon;
  map->lives = 10.0f;
  const TDMap::Outcome out = map->saveLevelResult();
  EXPECT_FALSE(out.hadRecord);
  EXPECT_EQ(out.stars, 1);
  const std::unique_ptr<TDLevelResult> stored = map->profile().getLevelRecord(1, 5);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->stars, 1);
}

TEST_F(TDLevelResultTest, SpendingTooManyGemsChangesOnlyTheProfilesCopy) {
  Score().gems = 2;
  map->profile().setGems(5);
  EXPECT_FALSE(Score().spendGems(3));
  EXPECT_EQ(Score().gems, 2);
  EXPECT_EQ(map->profile().getGems(), 2);
  EXPECT_TRUE(Score().spendGems(2));
  EXPECT_EQ(Score().gems, 0);
  EXPECT_EQ(map->profile().getGems(), 0);
}

// The combo window runs on game time: at double speed it lasts half a second of real time.
TEST_F(TDLevelResultTest, GameSpeedScalesTheComboWindow) {
  struct Case {
    float speed;
    float gap;  // real seconds between the two kills
    bool continues;
  };
  for (const Case& c : {Case{1.0f, 0.6f, true}, Case{2.0f, 0.6f, false}, Case{2.0f, 0.45f, true},
                        Case{0.0f, 5.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " gap " << c.gap);
    Start();
    Score().comboCount = 0;
    Score().comboClock = 0.0f;
    map->speed = c.speed;
    Score().addKill(10, 0.0f, 0.0f);
    map->update(c.gap);
    Score().addKill(10, 0.0f, 0.0f);
    EXPECT_EQ(Score().comboCount, c.continues ? 2 : 1);
    map->speed = 1.0f;
    map->update(1.01f);
    EXPECT_EQ(Score().comboCount, 0);
    EXPECT_EQ(Score().comboBonus, c.continues ? 3 : 0);
  }
}

}  // namespace
