// The sample tutorial's shop step in the real shop, headless: a shop that lifts the step's
// block because nothing on its tab can be paid for lets the player out, and the step's overlay
// leaves with the shop.
#include <gtest/gtest.h>

#include <memory>

#include "Core/File/Profiles.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "Src/td/tutorial/TutorialButton.h"
#include "tests/td/hud/shop/ShopFixture.h"
#include "tests/td/tutorial/TutorialLevelFixture.h"

namespace {

constexpr int kShopStep = 3;  // the sample's "buy an upgrade" step: 5 gems, the shop blocked

class TutorialShopTest : public test::TutorialLevelTest<test::SampleScreenTest> {
 protected:
  void SetUp() override {
    SampleScreenTest::SetUp();
    board.rootLayer = &root;
    TDTutorial& tutorial = *TDTutorial::instance();
    tutorial.setBoard(&root, board.fontHandle(HUDBoard::kMain32_1));
    TutorialButton::install(*hud);
    map.reset();
    map = std::make_unique<TDMap>(TDPorts{hud.get(), &tutorial, &sounds, nullptr, nullptr});
    hud->bind(*map);
  }

  // The shop opened as the controller opens it, over one upgrade whose first step costs
  // `price`, with `gems` before the step's own.
  HUDShopWindow* OpenShop(int returnButton, int price, int gems) {
    map->upgrades() = TDUpgrades::fromText(test::UpgradeTableXml({{0, true, {price}}}), L"tutorial shop test");
    map->profile().setGems(gems);
    map->scoreKeeper().gems = gems;
    map->showShop(returnButton);
    Settle();
    return dynamic_cast<HUDShopWindow*>(hud->topWindow());
  }

  static int StepState() { return TDProfile(*file::Profiles::Instance()).getTutorialStepState(kShopStep); }

  // The overlay's layers are in the board's tree.
  bool OverlayOnBoard() const {
    const TDTutorial& tutorial = *TDTutorial::instance();
    return tutorial.pictureLayer().GetParent() || tutorial.textLayer().GetParent() ||
           (tutorial.skipButton() && tutorial.skipButton()->layer().GetParent());
  }
};

// Every way out of the shop takes the unfinished step's overlay along, and the step is new
// again: the next opening where something can be paid for runs it and holds the player.
TEST_F(TutorialShopTest, TheShopStepLeftWithNothingToBuyLeavesWithTheShopAndRunsAgain) {
  struct Case {
    const char* name;
    const wchar_t* origin;  // the menu the shop was opened from
    int returnButton;
    const wchar_t* way;  // the shop's button that leads out
    int returnAction;
  };
  const Case cases[] = {
      {"back to the main menu", L"mmenu", 0, L"back_ac", -1},
      {"back to the level selection", L"levels", 0, L"back_ac", -1},
      {"on to the next level", L"", 1, L"return_ac", 2},
  };
  TDTutorial& tutorial = *TDTutorial::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDProfile(*file::Profiles::Instance()).setTutorialStepState(kShopStep, 0);
    hud->deleteActiveWindows();
    Settle();
    map->lastMenu = c.origin;
    map->shopReturnAction = c.returnAction;
    map->episodeIndex = 0;
    map->levelIndex = 0;

    // 0 + 5 gems against a price of 20: the step runs, and its block lifts at once.
    HUDShopWindow* shop = OpenShop(c.returnButton, 20, 0);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(StepState(), 1);
    ASSERT_TRUE(tutorial.shown());
    ASSERT_TRUE(OverlayOnBoard());
    ASSERT_EQ(hud->blockShop, 0);
    const TDButtonFrame* way = shop->findButton(c.way);
    ASSERT_NE(way, nullptr);
    Click(way->rect);
    ASSERT_NE(map->state, TDMap::kShop);
    EXPECT_FALSE(tutorial.shown());
    EXPECT_FALSE(OverlayOnBoard());
    EXPECT_EQ(StepState(), 0);
    EXPECT_EQ(hud->blockShop, 0);
    // "resume" in a level brings nothing back.
    tutorial.show();
    EXPECT_FALSE(tutorial.shown());

    hud->deleteActiveWindows();
    Settle();
    map->lastMenu = L"mmenu";
    ASSERT_NE(OpenShop(0, 20, 15), nullptr);
    EXPECT_EQ(StepState(), 1);
    EXPECT_TRUE(tutorial.shown());
    EXPECT_TRUE(OverlayOnBoard());
    EXPECT_EQ(hud->blockShop, 1);
  }
}

}  // namespace
