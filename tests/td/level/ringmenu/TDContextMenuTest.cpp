/*
 * Exercises TDContextMenu on a map loaded by the fixture from tower and unit sheets and a level
 * description. It covers layout angles at edges and for family prototypes, hit tests against
 * radius and state, and open and close timing with their sounds. It also checks that TDMap::update
 * drives and drops the menu, and which prototypes each menu kind owns or only points at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/ringmenu/TDContextMenuItem.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "tests/td/support/TDPlacedWorld.h"
#include "tests/td/support/TDSheetRow.h"

namespace {

// Towers of the build menu: 130 (two tiers, children 1301 for level 0 and 1302 for level 1)
// and 10000. A wave due far in the future keeps the level running.
class TDContextMenuTest : public test::TDPlacedWorld {
 protected:
  // Every sheet and the level are put in place before LoadMap reads them; the ASSERT stops each
  // test at once if the map fails to load.
  void SetUp() override {
    TDPlacedWorld::SetUp();
    using test::SheetRow;
    Put("td/units_sheet.csv", SheetRow({{"id", "1"}, {"health", "10"}, {"speed", "40"}}));
    Put("td/towers_sheet.csv",
        SheetRow({{"id", "130"}, {"type", "1"}, {"r", "100"}, {"tierUpdates", "2"}, {"tierCost", "15"},
                  {"cost", "40"}}) +
            SheetRow({{"id", "1301"}, {"parent", "130"}, {"levelid", "1"}, {"r", "100"}, {"cost", "60"}}) +
            SheetRow({{"id", "1302"}, {"parent", "130"}, {"levelid", "2"}, {"req", "1"}, {"r", "100"},
                      {"cost", "80"}}) +
            SheetRow({{"id", "10000"}, {"type", "1"}, {"r", "100"}, {"cost", "70"}}));
    Put("td/unlocks.csv", "0;0;-1\n");
    PutLevel("td/level.xml", "<li>x/td/data/none/</li><budget>100</budget>"
                             "<waves><wave timeout=\"1000\"><u id=\"1\" upgrade=\"1\"/></wave></waves>" +
                                 Road() + "<spots/>");
    ASSERT_EQ(LoadMap(), QS_OK);
  }

  // Counts how often a sound tag was recorded, so a test can check that a sound played exactly
  // once.
  int Played(const std::string& tag) const {
    return static_cast<int>(std::count(recorded.sounds.played.begin(), recorded.sounds.played.end(), tag));
  }
  // Reads item values in their current order, which layout may have reversed.
  static std::vector<int> Values(const TDContextMenu& menu) {
    std::vector<int> out;
    for (const auto& item : menu.items) out.push_back(item->value);
    return out;
  }
};

// Each case builds a fresh menu, sets its centre and arc, lays it out, then checks item order and
// angle. Away from the edges the arc is split evenly by item count: 0..360 with four items gives
// steps of 90, and 90..270 with three gives 90, 150, 210. At an edge a half circle is used with an
// item at each end, so three items are 90 apart, as in 270, 360, 450.
TEST_F(TDContextMenuTest, LayoutTable) {
  struct Case {
    const char* name;
    float cx, cy;
    float start, end;
    std::vector<int> ids;                          // prototype id per item (0: none); values 1..n
    std::vector<std::pair<int, float>> expected;   // (value, angle) in item order afterwards
  };
  const std::vector<Case> cases = {
      {"tower menu away from the edges", 500, 400, 0, 360, {0, 0, 0, 0}, {{1, 0}, {2, 90}, {3, 180}, {4, 270}}},
      {"build menu away from the edges", 500, 400, 90, 270, {0, 0, 0}, {{1, 90}, {2, 150}, {3, 210}}},
      {"the four families", 500, 400, 90, 270, {10000, 20000, 30000, 40000}, {{1, 270}, {2, 180}, {3, 0}, {4, 90}}},
      {"a family among others", 500, 400, 90, 270, {7, 30000, 7}, {{1, 90}, {2, 0}, {3, 210}}},
      {"limits are still inside (150, 650)", 150, 650, 0, 360, {0, 0}, {{1, 0}, {2, 180}}},
      {"limits are still inside (874, 150)", 874, 150, 0, 360, {0, 0}, {{1, 0}, {2, 180}}},
      // At an edge both ends of the half circle hold an item.
      {"top: order kept", 500, 100, 0, 360, {0, 0, 0}, {{1, 270}, {2, 360}, {3, 450}}},
      {"bottom: order reversed", 500, 700, 0, 360, {0, 0, 0}, {{3, 90}, {2, 180}, {1, 270}}},
      {"left: order kept", 100, 400, 0, 360, {0, 0, 0}, {{1, 0}, {2, 90}, {3, 180}}},
      {"right: order reversed", 900, 400, 0, 360, {0, 0, 0}, {{3, 180}, {2, 270}, {1, 360}}},
      {"top-left: left wins", 100, 100, 0, 360, {0, 0, 0}, {{1, 0}, {2, 90}, {3, 180}}},
      {"top-right: right wins, order kept", 900, 100, 0, 360, {0, 0, 0}, {{1, 180}, {2, 270}, {3, 360}}},
      {"bottom-left: left wins", 100, 700, 0, 360, {0, 0, 0}, {{1, 0}, {2, 90}, {3, 180}}},
      {"bottom-right: right wins, reversed", 900, 700, 0, 360, {0, 0, 0}, {{3, 180}, {2, 270}, {1, 360}}},
      {"right at y 150 exactly: order kept", 900, 150, 0, 360, {0, 0, 0}, {{1, 180}, {2, 270}, {3, 360}}},
      {"bottom at x 150 exactly: order kept", 150, 700, 0, 360, {0, 0, 0}, {{1, 90}, {2, 180}, {3, 270}}},
      {"families have no fixed place at an edge", 500, 700, 90, 270, {10000, 20000}, {{2, 90}, {1, 270}}},
      {"one item at an edge", 500, 700, 0, 360, {0}, {{1, 90}}},
  };
  // Kept for the whole loop so every prototype outlives the menus whose items point at it.
  std::vector<std::unique_ptr<TDUnitProto>> protos;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDContextMenu menu(*map);
    menu.centreX = c.cx;
    menu.centreY = c.cy;
    menu.startAngle = c.start;
    menu.endAngle = c.end;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      // The same number is passed as both arguments, so the values 1..n in the expectations name
      // the items in the order they were added.
      TDContextMenuItem& item = menu.addItem(static_cast<int>(i) + 1, static_cast<int>(i) + 1);
      // An id of 0 leaves the item without any prototype.
      if (c.ids[i] == 0) continue;
      protos.push_back(std::make_unique<TDUnitProto>());
      protos.back()->id = c.ids[i];
      item.setSharedPrototype(protos.back().get());
    }
    // Layout may reorder the items, so the order and angle checks come after it.
    menu.layout();
    ASSERT_EQ(menu.items.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(menu.items[i]->value, c.expected[i].first) << i;
      EXPECT_FLOAT_EQ(menu.items[i]->angle, c.expected[i].second) << i;
    }
  }
}

// Layout runs every frame, so a reversal must not flip back on the next call. A later move to
// another reversing edge keeps 3, 2, 1 and only changes the angles, which start at 180 as for the
// right edge.
TEST_F(TDContextMenuTest, AnEdgeReversesTheOrderOnlyTheFirstTime) {
  TDContextMenu menu(*map);
  for (int v = 1; v <= 3; ++v) menu.addItem(v, v);
  menu.centreX = 500;
  menu.centreY = 700;
  menu.layout();
  menu.layout();  // the drawing lays out every frame
  EXPECT_EQ(Values(menu), (std::vector<int>{3, 2, 1}));
  menu.centreX = 900;  // another edge that reverses
  menu.centreY = 400;
  menu.layout();
  EXPECT_EQ(Values(menu), (std::vector<int>{3, 2, 1}));
  EXPECT_FLOAT_EQ(menu.items[0]->angle, 180.0f);
}

// The items lie 64 from the centre, and a hit must be less than 32 from an item: with cy 400.1 the
// item sits at 464.1, so y 496 is 31.9 away and hits, while from cy 400 it is exactly 32 and
// misses. hitTest returns the item's value and sets selectedItem, or returns -1 and clears it.
TEST_F(TDContextMenuTest, HitTestRadiusAndStates) {
  TDContextMenu menu(*map);
  menu.centreX = 500;
  menu.centreY = 400;
  menu.addItem(0, 7);  // angle 0: straight below the centre, at (500, 464)
  menu.addItem(1, 8);  // angle 180: above, at about (500.1, 336)
  menu.layout();
  // Hits are ignored until opening is complete, which takes just over 0.2 s.
  EXPECT_EQ(menu.hitTest(500, 464), -1);  // still opening
  menu.update(0.21f);
  ASSERT_EQ(menu.state, TDContextMenu::kOpen);

  struct Case {
    float cy;
    int x, y;
    int value;
  };
  for (const Case& c : std::vector<Case>{{400.0f, 500, 464, 7},
                                         {400.1f, 500, 496, 7},    // 31.9 away
                                         {400.0f, 500, 496, -1},   // 32 away
                                         {400.0f, 532, 464, -1},   // 32 away sideways
                                         {400.0f, 500, 336, 8},
                                         {400.0f, 500, 400, -1}}) {  // the centre
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " cy " << c.cy);
    // Only the centre moves and layout is not rerun, so the hit test uses the current centre with
    // the stored angles.
    menu.centreY = c.cy;
    EXPECT_EQ(menu.hitTest(c.x, c.y), c.value);
    // Finds the item the hit should have selected, or stays null when the expected value is -1.
    const TDContextMenuItem* selected = nullptr;
    for (const auto& item : menu.items)
      if (item->value == c.value) selected = item.get();
    EXPECT_EQ(menu.selectedItem, selected);
  }

  // The first item in order wins where two overlap.
  TDUnitProto down;
  down.id = 30000;
  menu.items[1]->setSharedPrototype(&down);
  menu.centreY = 400.0f;
  menu.layout();
  EXPECT_EQ(menu.hitTest(500, 464), 7);

  // A closing menu rejects hits.
  menu.close();
  EXPECT_EQ(menu.hitTest(500, 464), -1);

  // A menu without items still opens but has nothing to hit.
  TDContextMenu empty(*map);
  empty.update(0.21f);
  EXPECT_EQ(empty.hitTest(500, 400), -1);
}

TEST_F(TDContextMenuTest, OpensAfterAFifthOfASecondAndClosesOnce) {
  TDContextMenu menu(*map);
  EXPECT_EQ(Played("context_in"), 1);
  menu.update(0.2f);
  EXPECT_EQ(menu.state, TDContextMenu::kOpening);
  menu.update(0.01f);
  EXPECT_EQ(menu.state, TDContextMenu::kOpen);
  EXPECT_EQ(menu.clock, 0.0f);

  menu.close();
  EXPECT_EQ(menu.state, TDContextMenu::kClosing);
  EXPECT_EQ(Played("context_out"), 1);
  menu.update(0.1f);
  menu.close();  // already closing: no second sound, the animation goes on
  EXPECT_EQ(Played("context_out"), 1);
  EXPECT_FLOAT_EQ(menu.clock, 0.1f);
  EXPECT_TRUE(menu.visible);
  menu.update(0.11f);
  EXPECT_FALSE(menu.visible);
}

TEST_F(TDContextMenuTest, TheControllerDropsAClosedMenuAndAnyMenuOutsidePlay) {
  // A menu with an item: one without any goes at the next update.
  map->contextMenu = std::make_unique<TDContextMenu>(*map);
  map->contextMenu->addItem(0, 0);
  // 0.25 s is past the opening time, so the map's update has opened the menu.
  map->update(0.25f);
  ASSERT_NE(map->contextMenu, nullptr);
  EXPECT_EQ(map->contextMenu->state, TDContextMenu::kOpen);
  map->contextMenu->close();
  map->update(0.1f);
  // After 0.1 s of closing the menu is still shown, and the map keeps it until it turns invisible.
  EXPECT_NE(map->contextMenu, nullptr);
  map->update(0.15f);
  EXPECT_EQ(map->contextMenu, nullptr);

  // Each pass opens a menu while playing and then switches to a state outside play, after which
  // the next update drops the menu.
  for (int state : {TDMap::kWon, TDMap::kIngameMenu, TDMap::kUnlockMessage}) {
    map->state = TDMap::kPlaying;
    map->contextMenu = std::make_unique<TDContextMenu>(*map);
    map->contextMenu->addItem(0, 0);
    map->update(0.25f);
    ASSERT_NE(map->contextMenu, nullptr);
    map->state = state;
    map->update(0.01f);
    EXPECT_EQ(map->contextMenu, nullptr) << state;
  }
}

// The tier item points at the store's prototype; every other item owns an upgraded copy.
// Deleting menus must leave the store intact (a free of the shared one shows under ASan).
TEST_F(TDContextMenuTest, MenusOwnTheirCopiesButNeverTheTierPrototype) {
  // The store's own tower 130 prototype, which the menus below must never free.
  const TDUnitProto* base = map->prototypes().find(130);
  ASSERT_NE(base, nullptr);
  TDTower& tower = PlaceTower(130, 500, 400);

  map->contextMenu = std::make_unique<TDContextMenu>(*map);
  // A tower below its tier count of 2 gets a tier menu: a sell item without a prototype and a tier
  // item that points at the store's prototype.
  map->contextMenu->openTowerMenu(tower);
  {
    const TDContextMenu& menu = *map->contextMenu;
    EXPECT_EQ(menu.kind, TDContextMenu::kTierMenu);
    EXPECT_EQ(menu.tower, &tower);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0]->value, 0);  // sell
    EXPECT_EQ(menu.items[0]->prototype(), nullptr);
    EXPECT_EQ(menu.items[1]->index, 1);
    EXPECT_EQ(menu.items[1]->value, 1);
    EXPECT_EQ(menu.items[1]->prototype(), base);
    EXPECT_FALSE(menu.items[1]->ownsPrototype());
  }
  // Closing and updating past the closing time lets the map delete the menu. The store must still
  // hold base afterwards.
  map->contextMenu->close();
  map->update(0.25f);
  ASSERT_EQ(map->contextMenu, nullptr);
  map->contextMenu = std::make_unique<TDContextMenu>(*map);
  map->contextMenu->openTowerMenu(tower);
  map->contextMenu.reset();  // deleted at once, as a click elsewhere does
  // The store still returns the same object, with its tier count and both children intact.
  EXPECT_EQ(map->prototypes().find(130), base);
  EXPECT_EQ(base->tierUpdates, 2);
  EXPECT_EQ(base->children.size(), 2u);

  // Past its tiers: the children that follow the tower's level, as upgraded copies.
  struct Case {
    int levelid;
    int child;
    int index;
  };
  // Tier 2 equals tierUpdates, so a plain tower menu is built from the child that follows the
  // level id: level 0 gives 1301 at index 1, and level 1 gives 1302 at index 2.
  tower.tier = 2;
  for (const Case& c : {Case{0, 1301, 1}, Case{1, 1302, 2}}) {
    SCOPED_TRACE(c.child);
    tower.levelid = c.levelid;
    // The menu lives on the stack, so each pass destroys it together with the copy it owns.
    TDContextMenu menu(*map);
    menu.openTowerMenu(tower);
    EXPECT_EQ(menu.kind, TDContextMenu::kTowerMenu);
    ASSERT_EQ(menu.items.size(), 2u);
    const TDContextMenuItem& item = *menu.items[1];
    EXPECT_EQ(item.index, c.index);
    EXPECT_EQ(item.value, c.levelid + 1);  // the child's level id
    ASSERT_NE(item.prototype(), nullptr);
    EXPECT_EQ(item.prototype()->id, c.child);
    EXPECT_TRUE(item.ownsPrototype());
    // The item's prototype is a separate copy, not the store's child.
    EXPECT_NE(item.prototype(), map->prototypes().find(c.child));
  }

  // A build menu for a spot frame uses the lower half arc and radius 80. It lists towers 130 and
  // 10000 but neither child, and each item owns a copy whose id equals its value.
  TDSpotFrame frame;
  TDContextMenu build(*map);
  build.openBuildMenu(frame);
  EXPECT_EQ(build.kind, TDContextMenu::kBuildMenu);
  EXPECT_EQ(build.spotFrame, &frame);
  EXPECT_EQ(build.startAngle, 90.0f);
  EXPECT_EQ(build.endAngle, 270.0f);
  EXPECT_EQ(build.radius, 80.0f);
  EXPECT_EQ(Values(build), (std::vector<int>{130, 10000}));  // type 1 towers in store order
  for (const auto& item : build.items) {
    EXPECT_TRUE(item->ownsPrototype());
    ASSERT_NE(item->prototype(), nullptr);
    EXPECT_EQ(item->prototype()->id, item->value);
    EXPECT_NE(item->prototype(), map->prototypes().find(item->value));
  }
  // Build items are indexed from 1, so the second item has index 2.
  EXPECT_EQ(build.items[1]->index, 2);
}

}  // namespace
