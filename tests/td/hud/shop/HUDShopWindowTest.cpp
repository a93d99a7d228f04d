// The shop: buying, scrolling, the tutorial's block, the buy button's edges, the tabs and the
// way out, over the sample content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/td/hud/shop/ShopFixture.h"

namespace test {
namespace {

// ---------------------------------------------------------------- buying

struct BuyCase {
  const char* name;
  // The price of each step in order: index 0 is the first step.
  std::vector<int> prices;  // of the upgrade pressed (the first)
  // Otherwise the index of the last step owned, -1 for none. So level 0 of a two-step upgrade owns
  // one step and level 1 owns both.
  int storedLevel;          // -2: the profile has no record of it
  int gems;
  bool buys;
  int levelAfter;
  int gemsAfter;
};

class ShopBuyTest : public ShopTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(ShopBuyTest, PressOnTheBuyButton) {
  const BuyCase& c = GetParam();
  // Each row gives a section, whether that section is enabled, and the step prices. The pressed
  // upgrade comes first, so its plate is plate 0.
  UseTable({{0, true, c.prices}, {0, true, {1}}});
  TDProfile& profile = map->profile();
  // -2: the upgrade is newer than the profile's list.
  if (c.storedLevel != -2) profile.setUpgradeLevel(kFirstTestId, c.storedLevel);
  // A profile with no record reports -2, which the no_record case relies on.
  ASSERT_EQ(profile.getUpgradeLevel(kFirstTestId), c.storedLevel);
  HUDShopWindow& shop = Open(0, c.gems);

  // At the event the profile holds the new level; the file written before it is taken away,
  // so a file on disk afterwards is a save that came after the event.
  int levelAtEvent = -100;
  // Removing the file inside the hook means the file found afterwards must have been written after
  // the event. Reading the level here shows it was already raised when the event fired.
  tutorial.hook = [&](const std::string& event) {
    if (event != "shop_upgrade_bought") return;
    levelAtEvent = profile.getUpgradeLevel(kFirstTestId);
    std::filesystem::remove(ProfilesFile());
  };
  // Without a sale no event fires, so the file is removed up front; any save made by the press
  // would recreate it.
  if (!c.buys) std::filesystem::remove(ProfilesFile());
  const auto [x, y] = BuyCentre(0);
  const int simpleBefore = Played("simple");
  shop.onMouseDown(x, y);

  EXPECT_EQ(profile.getUpgradeLevel(kFirstTestId), c.levelAfter);
  EXPECT_EQ(map->scoreKeeper().gems, c.gemsAfter);
  EXPECT_EQ(profile.getGems(), c.gemsAfter);
  EXPECT_EQ(Events("shop_upgrade_bought"), c.buys ? 1 : 0);
  EXPECT_EQ(std::filesystem::exists(ProfilesFile()), c.buys) << "a save after the event, and only then";
  if (c.buys) {
    EXPECT_EQ(levelAtEvent, c.levelAfter);
  }
  // The press on the button sounds whether or not it sells.
  EXPECT_EQ(Played("simple") - simpleBefore, 1);
  // The gem counter on the window shows the new total as text.
  EXPECT_EQ(base::ToNarrow(shop.gems().GetText(), base::EncodingUtf8), std::to_string(c.gemsAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShopBuyTest,
    ::testing::Values(BuyCase{"affordable", {6, 12}, -1, 10, true, 0, 4},
                      BuyCase{"second_step", {6, 12}, 0, 12, true, 1, 0},
                      BuyCase{"short_by_one", {6, 12}, 0, 11, false, 0, 11},
                      BuyCase{"complete", {6, 12}, 1, 100, false, 1, 100},
                      BuyCase{"no_record_buys_step_0", {6, 12}, -2, 10, true, 0, 4},
                      BuyCase{"six_steps_fifth_bought", {1, 1, 1, 1, 1, 1}, 4, 100, false, 4, 100},
                      BuyCase{"six_steps_fourth_to_fifth", {1, 1, 1, 1, 1, 1}, 3, 100, true, 4, 99}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

TEST_F(ShopTest, PlateShowsStarsPriceAndCompletion) {
  // Upgrade one owns both its steps (complete). Upgrade two costs 50 against 20 gems. Upgrade
  // three owns three of six steps at price 1.
  UseTable({{0, true, {6, 12}}, {0, true, {50}}, {0, true, {1, 1, 1, 1, 1, 1}}});
  map->profile().setUpgradeLevel(kFirstTestId, 1);
  map->profile().setUpgradeLevel(kFirstTestId + 2, 2);
  HUDShopWindow& shop = Open(0, 20);
  const HUDShopItemPlate* done = PlateOf(shop, kFirstTestId);
  const HUDShopItemPlate* dear = PlateOf(shop, kFirstTestId + 1);
  const HUDShopItemPlate* many = PlateOf(shop, kFirstTestId + 2);
  ASSERT_TRUE(done && dear && many);

  EXPECT_TRUE(done->completed());
  EXPECT_FALSE(done->price().IsVisible());
  EXPECT_FALSE(done->gemIcon()->IsVisible());
  EXPECT_FALSE(done->buyInactive()->IsVisible());
  EXPECT_FALSE(done->buyActive()->IsVisible());

  EXPECT_FALSE(dear->completed());
  EXPECT_FALSE(dear->affordable());
  // The unaffordable price keeps its text but turns red (0.94, 0.44, 0.44). An affordable one
  // keeps green at 1.0, as checked for `many` below.
  EXPECT_EQ(base::ToNarrow(dear->price().GetText(), base::EncodingUtf8), "50");
  const render::Color red = dear->price().GetColor();
  EXPECT_FLOAT_EQ(red.r, 0.94f);
  EXPECT_FLOAT_EQ(red.g, 0.44f);
  EXPECT_FLOAT_EQ(red.b, 0.44f);

  // Stars: one per step owned, none beyond the fifth.
  for (int i = 0; i < HUDShopItemPlate::kStars; ++i) {
    // Star i shows when i ≤ the owned level: two stars for level 1 and three for level 2. The
    // plate with no step owned shows none.
    EXPECT_EQ(done->star(i)->IsVisible(), i <= 1) << i;
    EXPECT_FALSE(dear->star(i)->IsVisible()) << i;
    EXPECT_EQ(many->star(i)->IsVisible(), i <= 2) << i;
  }
  EXPECT_TRUE(many->affordable());
  EXPECT_EQ(many->price().GetColor().g, 1.0f);
}

TEST_F(ShopTest, SampleTextsComeFromTheStrings) {
  // Level 4 puts upgrade 1 on its "complete" text in the sample content. Cannons, with no record,
  // show their step-0 text.
  map->profile().setUpgradeLevel(1, 4);
  HUDShopWindow& shop = Open(0, 0);
  const HUDShopItemPlate* darts = PlateOf(shop, 1);
  const HUDShopItemPlate* cannons = PlateOf(shop, 2);
  ASSERT_TRUE(darts && cannons);
  LocalStrings& strings = LocalStrings::instance();
  EXPECT_EQ(darts->title().GetText(), strings.get(L"upgrade_1_name"));
  EXPECT_EQ(darts->description().GetText(), strings.get(L"upgrade_1_complete"));
  EXPECT_EQ(cannons->description().GetText(), strings.get(L"upgrade_2_step0"));
  EXPECT_EQ(shop.caption().GetText(), strings.get(L"shop"));
  // Every sample plate finds a title, a description and an icon, none falling back to the
  // missing-string marker.
  for (const auto& plate : shop.plates()) {
    EXPECT_NE(plate->title().GetText(), LocalStrings::kMissing);
    EXPECT_NE(plate->description().GetText(), LocalStrings::kMissing);
    EXPECT_NE(plate->icon(), nullptr) << plate->upgradeId();
  }
}

TEST_F(ShopTest, ShortPlateNeverLightsItsButton) {
  // 5 gems against a price of 6: the plate refuses hover entirely, so neither the lit picture nor
  // any growth appears after a full second.
  UseTable({{0, true, {6}}, {0, true, {6}}});
  HUDShopWindow& shop = Open(0, 5);
  const auto [x, y] = BuyCentre(0);
  shop.onMouseMove(x, y);
  shop.update(1.0f);
  const HUDShopItemPlate& plate = *shop.plates()[0];
  EXPECT_FALSE(plate.hovered());
  EXPECT_FALSE(plate.buyActive()->IsVisible());
  EXPECT_FLOAT_EQ(plate.buyScale(), 1.0f);
}

TEST_F(ShopTest, BuyButtonGrowsUnderThePointerAndShrinksBack) {
  UseTable({{0, true, {6}}});
  HUDShopWindow& shop = Open(0, 50);
  const HUDShopItemPlate& plate = *shop.plates()[0];
  const auto [x, y] = BuyCentre(0);
  // The buy button follows the tab row's easing: the lit picture shows at once, it grows 0.5 per
  // second to 1.1, and it shrinks 1.0 per second back to 1.0.
  shop.onMouseMove(x, y);
  EXPECT_TRUE(plate.buyActive()->IsVisible());
  shop.update(0.1f);
  EXPECT_NEAR(plate.buyScale(), 1.05f, 1e-5f);
  shop.update(1.0f);
  EXPECT_FLOAT_EQ(plate.buyScale(), 1.1f);
  EXPECT_FLOAT_EQ(plate.buyContainer().GetScale().x, 1.1f);
  shop.onMouseMove(x, 100);
  EXPECT_FALSE(plate.buyActive()->IsVisible());
  shop.update(0.05f);
  EXPECT_NEAR(plate.buyScale(), 1.05f, 1e-5f);
  shop.update(1.0f);
  EXPECT_FLOAT_EQ(plate.buyScale(), 1.0f);
}

// ---------------------------------------------------------------- the buy button's edges

struct EdgeCase {
  // Offsets from the drawn button's corner. Every edge is excluded, so only 1..width−1 and
  // 1..height−1 hit.
  int dx, dy;  // from the drawn button's top-left corner
  bool hit;
};

TEST_F(ShopTest, BuyHitTestFollowsTheDrawnButton) {
  // Five plates make the list scroll, so the second pass can test a moved list.
  UseTable({{0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}});
  HUDShopWindow& shop = Open(0, 100);
  const math::Rect buy = Entry(L"item_plate/buy_ac");
  const math::Rect plateRect = Entry(L"item_plate/Layer_1");
  ASSERT_GT(plateRect.x, 100) << "the plate origin must lie away from x 0 for this test";
  const HUDShopItemPlate& plate = *shop.plates()[1];
  const std::vector<EdgeCase> cases = {
      {1, 1, true},          {buy.width - 1, 1, true},  {1, buy.height - 1, true}, {buy.width - 1, buy.height - 1, true},
      {0, 10, false},        {buy.width, 10, false},    {10, 0, false},            {10, buy.height, false},
      {-buy.width / 2, 10, false},  // where a plate-relative test would look
  };
  // Halfway the list stands 105 pixels up, on whole pixels.
  for (float scroll : {0.0f, 0.5f}) {
    // A wheel of -1024 moves the whole range, so -512 reaches position 0.5.
    if (scroll > 0.0f) shop.onMouseWheel(-512);
    const float listY = shop.list().GetPosition().y;
    for (const EdgeCase& c : cases) {
      const int x = buy.x + c.dx;
      // The second plate stands 99 pixels below the first. The list's own y, −105 at half scroll,
      // is added so the test follows the plate on screen.
      const int y = buy.y + 99 + static_cast<int>(listY) + c.dy;
      EXPECT_EQ(plate.buyHitTest(x, y, shop.list().GetPosition().x, listY), c.hit)
          << "scroll " << scroll << " at +" << c.dx << ",+" << c.dy;
    }
  }
  // The band: a button drawn below the footer's edge takes no press.
  const HUDShopItemPlate& last = *shop.plates()[4];
  // Back at the top, plate 4's button centre lies at buy.y + 396 + half its height, below the 580
  // band edge, and takes no press.
  shop.onMouseWheel(1024);
  const int lastY = buy.y + 4 * 99 + buy.height / 2;
  ASSERT_GT(lastY, 580);
  EXPECT_FALSE(last.buyHitTest(buy.x + buy.width / 2, lastY, 0.0f, 0.0f));
}

// ---------------------------------------------------------------- scrolling

TEST_F(ShopTest, FourPlatesDoNotScroll) {
  UseTable({{0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}});
  HUDShopWindow& shop = Open();
  ASSERT_EQ(shop.plates().size(), 4u);
  EXPECT_FALSE(shop.scrollShown());
  EXPECT_FALSE(shop.scrollBar().IsVisible());
  // Buttons 2 and 3 are the scroll arrows. With four plates or fewer they stay hidden, and the
  // slider and wheel do nothing.
  EXPECT_EQ(shop.buttons()[2]->visible, 0);
  EXPECT_EQ(shop.buttons()[3]->visible, 0);
  shop.onMouseWheel(-120);
  EXPECT_EQ(shop.scrollPosition(), 0.0f);
  EXPECT_EQ(shop.list().GetPosition().y, 0.0f);
  // Nor does a press where the hidden slider lies start a drag.
  const auto [sx, sy] = Centre(Entry(L"scroll/slider_in"));
  shop.onMouseDown(sx, sy);
  EXPECT_FALSE(shop.dragging());
}

TEST_F(ShopTest, WheelMovesFivePlatesAndComesBack) {
  UseTable(std::vector<TableUpgrade>(5, TableUpgrade{0, true, {6}}));
  HUDShopWindow& shop = Open();
  ASSERT_EQ(shop.plates().size(), 5u);
  EXPECT_TRUE(shop.scrollShown());
  EXPECT_EQ(shop.buttons()[2]->visible, 1);
  EXPECT_EQ(shop.buttons()[3]->visible, 1);
  // The slider's top runs from 228 at position 0 to 228 + 242 = 470 at position 1.
  EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, 228.0f);

  shop.onMouseWheel(-120);
  // One wheel notch of -120 moves 120/1024 of the range. The list moves by 105 × position ×
  // (plates − 3), here a factor of 2.
  const float p = 120.0f / 1024.0f;
  EXPECT_FLOAT_EQ(shop.scrollPosition(), p);
  EXPECT_FLOAT_EQ(shop.list().GetPosition().y, -(p * 105.0f) * 2.0f);
  EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, p * 242.0f + 228.0f);
  shop.onMouseWheel(120);
  EXPECT_FLOAT_EQ(shop.scrollPosition(), 0.0f);
  EXPECT_FLOAT_EQ(shop.list().GetPosition().y, 0.0f);
  // Held at both ends.
  shop.onMouseWheel(120);
  EXPECT_FLOAT_EQ(shop.scrollPosition(), 0.0f);
  // Any wheel beyond the range is held: -5000 stops at 1.0, which is −105 × 2 = −210.
  shop.onMouseWheel(-5000);
  EXPECT_FLOAT_EQ(shop.scrollPosition(), 1.0f);
  EXPECT_FLOAT_EQ(shop.list().GetPosition().y, -210.0f);
}

TEST_F(ShopTest, ArrowsStepAQuarterWithinTheEnds) {
  UseTable(std::vector<TableUpgrade>(8, TableUpgrade{0, true, {6}}));
  HUDShopWindow& shop = Open();
  const auto [dx, dy] = Centre(Entry(L"button/down_in"));
  const auto [ux, uy] = Centre(Entry(L"button/up_in"));
  const std::vector<std::pair<bool, float>> steps = {{true, 0.25f},  {true, 0.5f},  {true, 0.75f}, {true, 1.0f},
                                                     {true, 1.0f},   {false, 0.75f}, {false, 0.5f}, {false, 0.25f},
                                                     {false, 0.0f}, {false, 0.0f}};
  // Each arrow press moves a quarter and is held at 0 and 1. With eight plates the factor is 5, so
  // the bottom is −525.
  for (const auto& [down, expected] : steps) {
    EXPECT_EQ(down ? shop.click(dx, dy) : shop.click(ux, uy), "");
    EXPECT_FLOAT_EQ(shop.scrollPosition(), expected);
    EXPECT_FLOAT_EQ(shop.list().GetPosition().y, -(expected * 105.0f) * 5.0f);
    EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, expected * 242.0f + 228.0f);
  }
}

TEST_F(ShopTest, SliderDragIsHeldBetweenItsEnds) {
  UseTable(std::vector<TableUpgrade>(6, TableUpgrade{0, true, {6}}));
  HUDShopWindow& shop = Open();
  const math::Rect slider = Entry(L"scroll/slider_in");
  // Its edge is not the slider.
  shop.onMouseDown(slider.x, slider.y + 5);
  EXPECT_FALSE(shop.dragging());
  shop.onMouseDown(slider.x + slider.width / 2, 228 + slider.height / 2);
  EXPECT_TRUE(shop.dragging());
  // While dragging, the slider's top follows the pointer's y directly, held to 228..470: 1000
  // gives 470 and -50 gives 228. Six plates give a list factor of 3.
  const std::vector<std::pair<int, float>> moves = {{1000, 470.0f}, {-50, 228.0f}, {349, 349.0f}, {470, 470.0f}, {229, 229.0f}};
  for (const auto& [y, top] : moves) {
    shop.onMouseMove(slider.x, y);
    EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, top) << y;
    const float p = (top - 228.0f) / 242.0f;
    EXPECT_FLOAT_EQ(shop.scrollPosition(), p) << y;
    EXPECT_FLOAT_EQ(shop.list().GetPosition().y, -(p * 105.0f) * 3.0f) << y;
  }
  // After release, pointer moves no longer move the slider.
  shop.onMouseUp(slider.x, 229);
  EXPECT_FALSE(shop.dragging());
  shop.onMouseMove(slider.x, 400);
  EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, 229.0f);
}

TEST_F(ShopTest, ChangingTabStartsAtTheTop) {
  UseTable({{0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {1, true, {6}}});
  HUDShopWindow& shop = Open();
  shop.onMouseWheel(-500);
  ASSERT_GT(shop.scrollPosition(), 0.0f);
  const HUDTabControl::Tab& tab = shop.tabs()->tab(1);
  const math::Vector3& at = tab.root->GetPosition();
  // Pressed at the tab's bottom middle, half its height up, so the point lies inside its box.
  shop.onMouseDown(static_cast<int>(at.x), static_cast<int>(at.y - tab.height / 2.0f));
  EXPECT_EQ(shop.currentTab(), 1);
  // Tab 1 holds a single plate, so scrolling also turns off. The state event fires once, while the
  // map stays in the shop.
  EXPECT_EQ(shop.plates().size(), 1u);
  EXPECT_EQ(shop.scrollPosition(), 0.0f);
  EXPECT_EQ(shop.list().GetPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(shop.slider()->GetPosition().y, 228.0f);
  EXPECT_FALSE(shop.scrollShown());
  EXPECT_EQ(Events("shop_state_changed"), 1);
  EXPECT_EQ(map->state, TDMap::kShop);
}

// ---------------------------------------------------------------- the tutorial's block

TEST_F(ShopTest, BlockedShopStillSells) {
  UseTable({{0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {0, true, {6}}, {1, true, {6}}});
  HUDShopWindow& shop = Open(0, 10);
  // While blocked, tab changes, slider drags, arrows and the way back all do nothing, but a
  // purchase still goes through: 10 − 6 = 4 gems.
  hud->blockShop = 1;
  const HUDTabControl::Tab& tab = shop.tabs()->tab(1);
  const math::Vector3& at = tab.root->GetPosition();
  shop.onMouseDown(static_cast<int>(at.x), static_cast<int>(at.y - tab.height / 2.0f));
  EXPECT_EQ(shop.currentTab(), 0);
  EXPECT_EQ(Events("shop_state_changed"), 0);
  const auto [sx, sy] = Centre(Entry(L"scroll/slider_in"));
  shop.onMouseDown(sx, sy);
  EXPECT_FALSE(shop.dragging());
  const auto [bx, by] = Centre(Entry(L"button/back_ac"));
  EXPECT_EQ(shop.click(bx, by), "");
  const auto [ax, ay] = Centre(Entry(L"button/down_in"));
  EXPECT_EQ(shop.click(ax, ay), "");
  EXPECT_EQ(shop.scrollPosition(), 0.0f);

  const auto [x, y] = BuyCentre(0);
  shop.onMouseDown(x, y);
  EXPECT_EQ(map->profile().getUpgradeLevel(kFirstTestId), 0);
  EXPECT_EQ(map->scoreKeeper().gems, 4);

  hud->blockShop = 0;
  // Lifting the block makes the same point answer as the way back again.
  EXPECT_EQ(shop.click(bx, by), "back_ac");
}

// The block holds the player until a purchase, but never where nothing on the shown tab can
// be paid for (its tabs do not turn while it holds): then it lifts and the way out answers.
TEST_F(ShopTest, BlockedShopLetsThePlayerOutWhenNothingCanBeBought) {
  struct Case {
    const char* name;
    std::vector<TableUpgrade> table;
    int boughtLevel;  // of the first upgrade; -1: not bought
    int gems;
    bool held;
  };
  const std::vector<Case> cases = {
      {"a step within reach", {{0, true, {6}}, {0, true, {9}}}, -1, 8, true},
      {"every price above the gems", {{0, true, {6}}, {0, true, {9}}}, -1, 5, false},
      {"the one within reach bought out", {{0, true, {2}}, {0, true, {9}}}, 0, 5, false},
      {"within reach only on another tab", {{0, true, {6}}, {1, true, {2}}}, -1, 5, false},
  };
  const auto [bx, by] = Centre(Entry(L"button/back_ac"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTable(c.table);
    if (c.boughtLevel >= 0) map->profile().setUpgradeLevel(kFirstTestId, c.boughtLevel);
    // Each case starts unblocked; the tutorial hook sets the block as the shop opens, so the
    // shop's own check decides whether it stays.
    hud->blockShop = 0;
    tutorial.hook = [&](const std::string& event) {
      if (event == "shop_open") hud->setBlockShop(1);
    };
    // With the shop opened from the main menu, leaving through the way back lands there.
    map->lastMenu = L"mmenu";
    HUDShopWindow& shop = Open(0, c.gems);
    EXPECT_EQ(hud->blockShop, c.held ? 1 : 0);
    EXPECT_EQ(shop.click(bx, by), c.held ? "" : "back_ac");
    // The release on the map is what carries out the leave; the window's click only names the
    // button.
    map->onMouseUp(bx, by);
    EXPECT_EQ(map->state, c.held ? TDMap::kShop : TDMap::kMainMenu);
    // Clears the shop so the next case opens a fresh window.
    hud->deleteActiveWindows();
    Settle();
  }
}

// ---------------------------------------------------------------- tabs

TEST_F(ShopTest, DisabledFirstSectionOpensOnTheNextOne) {
  // Section 0's tab is disabled, so the shop opens on tab 1 with its two upgrades. Section 2's
  // plate stays on its own tab.
  UseTable({{0, false, {6}}, {1, true, {6}}, {1, true, {7}}, {2, true, {8}}});
  HUDShopWindow& shop = Open();
  const HUDTabControl& tabs = *shop.tabs();
  EXPECT_FALSE(tabs.tab(0).enabled);
  EXPECT_FALSE(tabs.tab(0).root->IsVisible());
  EXPECT_EQ(shop.currentTab(), 1);
  EXPECT_EQ(tabs.selected(), 1);
  ASSERT_EQ(shop.plates().size(), 2u);
  EXPECT_EQ(shop.plates()[0]->upgradeId(), kFirstTestId + 1);
  EXPECT_EQ(shop.plates()[1]->upgradeId(), kFirstTestId + 2);
  // The first enabled tab takes the first place.
  EXPECT_FLOAT_EQ(tabs.tab(1).root->GetPosition().x, HUDTabControl::kFirstX);
  EXPECT_EQ(Events("shop_open"), 1);
}

TEST_F(ShopTest, SampleTabsFollowTheUnlocks) {
  HUDShopWindow& shop = Open();
  // A new profile: the first level's unlocks offer five tower upgrades; its spells come with
  // the second level, and with them the spells' tab.
  EXPECT_EQ(shop.currentTab(), 0);
  EXPECT_EQ(shop.plates().size(), 5u);
  EXPECT_TRUE(shop.scrollShown());
  EXPECT_TRUE(shop.tabs()->tab(0).enabled);
  EXPECT_FALSE(shop.tabs()->tab(1).enabled);
  EXPECT_TRUE(shop.tabs()->tab(2).enabled);
  hud->popWindow();
  // A record for episode 0, level 1 unlocks the rest, so a shop opened afterwards enables every
  // section.
  map->profile().ensureLevelRecord(0, 1);
  HUDShopWindow& later = Open();
  for (int i = 0; i < HUDShopWindow::kSections; ++i) EXPECT_TRUE(later.tabs()->tab(i).enabled) << i;
}

TEST_F(ShopTest, LayersStackInTheBoardTree) {
  HUDShopWindow& shop = Open();
  const layer::Layer::Children& children = root.GetChildren();
  // The order in which the shop adds its layers to the root, so the scroll bar lies under the list
  // and the gems counter lies on top.
  const std::vector<const layer::Layer*> expected = {&shop.scrollBar(), &shop.list(),    &shop.header(),
                                                     &shop.footer(),    &shop.tabs()->container(), &shop.caption(),
                                                     &shop.gems()};
  ASSERT_EQ(children.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(children[i], expected[i]) << i;
  // The list holds one child layer per plate.
  EXPECT_EQ(shop.list().GetChildren().size(), shop.plates().size());
  map->showMainMenu();
  hud->popWindow();
  Settle();
  // Gone with the window.
  for (const layer::Layer* child : root.GetChildren()) {
    for (const layer::Layer* e : expected) EXPECT_NE(child, e);
  }
}

// ---------------------------------------------------------------- the way out

TEST_F(ShopTest, ReturnPositionHidesOneWayOut) {
  // The return position hides one of the two ways out, buttons 0 and 1. Both share the back
  // button's place, so a click there names whichever one is shown.
  for (int position : {0, 1}) {
    HUDShopWindow& shop = Open(position);
    EXPECT_EQ(shop.returnButton(), position);
    EXPECT_EQ(shop.buttons()[0]->visible, position == 0 ? 0 : 1);
    EXPECT_EQ(shop.buttons()[1]->visible, position == 1 ? 0 : 1);
    const auto [x, y] = Centre(Entry(L"button/back_ac"));
    EXPECT_EQ(shop.click(x, y), position == 0 ? "back_ac" : "return_ac");
    hud->popWindow();
  }
}

struct ReturnCase {
  const char* name;
  // Any other value is not covered by these cases.
  int action;  // 1 after a defeat, 2 after a victory
  int episode, level;
  int stateAfter;
  int episodeAfter, levelAfter;
};

class ShopReturnTest : public ShopTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ShopReturnTest, ReturnLeadsOn) {
  const ReturnCase& c = GetParam();
  map->episodeIndex = c.episode;
  map->levelIndex = c.level;
  ASSERT_EQ(map->loadLevel(), QS_OK);
  Settle();
  hud->deleteActiveWindows();
  map->shopReturnAction = c.action;
  Open(1);
  const auto [x, y] = Centre(Entry(L"button/return_ac"));
  // Down and up both go to the map, which leaves the shop on the release.
  map->onMouseDown(x, y);
  map->onMouseUp(x, y);
  Settle();
  EXPECT_EQ(Events("shop_state_changed"), 1);
  EXPECT_EQ(map->episodeIndex, c.episodeAfter);
  EXPECT_EQ(map->levelIndex, c.levelAfter);
  // Only the main menu is checked exactly; for other cases it is enough that the map is no longer
  // in the shop.
  EXPECT_EQ(map->state == TDMap::kMainMenu, c.stateAfter == TDMap::kMainMenu);
  if (c.stateAfter != TDMap::kMainMenu) {
    EXPECT_NE(map->state, TDMap::kShop);
  }
  for (HUDWindow* window : hud->activeWindows()) EXPECT_EQ(dynamic_cast<HUDShopWindow*>(window), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShopReturnTest,
                         ::testing::Values(ReturnCase{"after_a_win", 2, 0, 0, TDMap::kPlaying, 0, 1},
                                           ReturnCase{"after_a_loss", 1, 0, 1, TDMap::kPlaying, 0, 1},
                                           ReturnCase{"after_the_last_level", 2, 1, 19, TDMap::kMainMenu, 0, 0}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST_F(ShopTest, BackLeadsToWhereTheShopWasOpenedFrom) {
  // Opening the level selection first records where the shop came from, so the way back returns
  // there.
  map->showLevelSelect();
  Settle();
  hud->popWindow();
  Open(0);
  const auto [x, y] = Centre(Entry(L"button/back_ac"));
  map->onMouseUp(x, y);
  Settle();
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  EXPECT_EQ(Events("shop_state_changed"), 1);
}

TEST_F(ShopTest, UpdateDoesNotRunTheWindowClock) {
  HUDShopWindow& shop = Open();
  // Updating the shop animates its parts but leaves the inherited window clock at 0.
  shop.update(0.5f);
  EXPECT_EQ(shop.clock, 0.0f);
}

}  // namespace
}  // namespace test
