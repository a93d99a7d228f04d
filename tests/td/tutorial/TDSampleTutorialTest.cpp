// The sample tutorial ("td/tutorial.xml" and its pictures) played on the sample levels
// headless, through the events the game sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Render/Font.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"
#include "tests/td/tutorial/TDTutorialFixture.h"

namespace {

class TDSampleTutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(user / "", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
  }
  void TearDown() override {
    map.reset();
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  TDTutorial& Tutorial() { return *TDTutorial::instance(); }
  TDMap& Start(int level) {
    map.reset();
    map = std::make_unique<TDMap>(TDPorts{&hud, &Tutorial(), &sounds, nullptr});
    map->levelIndex = level;
    EXPECT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    return *map;
  }
  static int State(int id) { return TDProfile(*file::Profiles::Instance()).getTutorialStepState(id); }
  // The states of the sample's steps, in file order (0, 1, 2, 5, 3, 4).
  static std::vector<int> States() {
    std::vector<int> states;
    for (int id : {0, 1, 2, 5, 3, 4}) states.push_back(State(id));
    return states;
  }

  test::FakeSystem system;
  test::TempDir user;
  test::TutorialHud hud;
  test::RecordingSounds sounds;
  std::unique_ptr<TDMap> map;

 private:
  std::string mPrevious;
};

TEST_F(TDSampleTutorialTest, EveryStepStartsAndEndsOnItsEventsThroughLevelsOneAndTwoAndTheShop) {
  layer::Layer root;
  Tutorial().setBoard(&root);
  ASSERT_EQ(Tutorial().steps().size(), 6u) << system.debugOutput;
  ASSERT_TRUE(Tutorial().enabled());
  TDMap& level1 = Start(0);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0, 0, 0, 0}));

  // Level 1: the unlock message is closed; the game stops, the interface waits for a tower on
  // the free spot, and the gold buys the cheapest tower.
  const int gold = level1.scoreKeeper().gold;
  Tutorial().onEvent("unlock_window_close");
  EXPECT_EQ(States(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(level1.speed, 0.0f);
  EXPECT_EQ(hud.block, 2);
  ASSERT_GE(level1.reservedSpot, 0);
  ASSERT_LT(level1.reservedSpot, static_cast<int>(level1.spots().size()));
  EXPECT_EQ(level1.spots()[level1.reservedSpot]->costGold, 0);
  EXPECT_GT(level1.scoreKeeper().gold, gold);
  const TDUnitProto* dart = level1.prototypes().find(10000);
  ASSERT_NE(dart, nullptr);
  EXPECT_GE(static_cast<float>(level1.scoreKeeper().gold), dart->cost);
  // The overlay: an arrow and a panel, and the step's texts in its places.
  EXPECT_TRUE(Tutorial().shown());
  EXPECT_EQ(Tutorial().imageLayers().size(), 2u);
  ASSERT_EQ(Tutorial().textLayers().size(), 2u);
  for (const auto& text : Tutorial().textLayers()) {
    EXPECT_FALSE(text->GetText().empty());
    EXPECT_NE(text->GetText(), L"???");
  }
  EXPECT_EQ(root.GetChildren().size(), 2u);  // no skip button without the HUD's maker

  Tutorial().onEvent("tower_built");
  EXPECT_EQ(States(), (std::vector<int>{2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(level1.reservedSpot, -1);
  EXPECT_EQ(level1.speed, 1.0f);
  EXPECT_EQ(hud.block, 3);
  Tutorial().onEvent("wave_forced");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 0, 0, 0, 0}));
  EXPECT_EQ(hud.block, 0);
  EXPECT_EQ(level1.dropChanceOverride, 1.0f);
  EXPECT_FALSE(Tutorial().shown());
  Tutorial().onEvent("gem_dropped");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 1, 0, 0, 0}));
  EXPECT_TRUE(Tutorial().shown());
  Tutorial().onEvent("gem_collected");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(level1.dropChanceOverride, 0.0f);
  // Step 5 belongs to level 2.
  Tutorial().onEvent("unlock_window_close");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 0, 0, 0}));

  Start(1);
  hud.cooldownResets = 0;
  Tutorial().onEvent("unlock_window_close");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 1, 0, 0}));
  EXPECT_EQ(hud.cooldownResets, 1);
  Tutorial().onEvent("spell_casted");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 0, 0}));

  // The shop: the gems buy the cheapest upgrade step (5), the shop holds the player until
  // then; the purchase ends step 3 and starts step 4 with the same event.
  const int gems = map->scoreKeeper().gems;
  Tutorial().onEvent("shop_open");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 1, 0}));
  EXPECT_GE(map->scoreKeeper().gems, gems + 5);
  EXPECT_EQ(hud.shopBlock, 1);
  Tutorial().onEvent("shop_upgrade_bought");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 2, 1}));
  EXPECT_EQ(hud.shopBlock, 0);
  EXPECT_TRUE(Tutorial().shown());
  EXPECT_FALSE(Tutorial().imageLayers().empty());
  Tutorial().onEvent("shop_state_changed");
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2, 2, 2, 2}));
  EXPECT_FALSE(Tutorial().shown());
  EXPECT_TRUE(root.GetChildren().empty());

  // The progress is in the file.
  std::ifstream file(user / "profiles.xml");
  std::stringstream text;
  text << file.rdbuf();
  for (int id : {0, 1, 2, 5, 3, 4}) {
    EXPECT_NE(text.str().find("id=\"" + std::to_string(id) + "\" state=\"2\""), std::string::npos)
        << id << "\n" << text.str();
  }
  // Nothing was logged as failed on the way.
  EXPECT_EQ(system.debugOutput.find("cannot"), std::string::npos) << system.debugOutput;
}

// A new player meets at most two unlock messages before a level's first wave. The first two
// levels open with one, whose closing starts their steps, and what those steps ask for is
// unlocked by then: a tower the gold pays for on level 1, a spell on level 2.
TEST_F(TDSampleTutorialTest, LevelsOpenWithAtMostTwoMessagesAndTheStepsFindWhatTheyAskFor) {
  // The ids of the unlock message the level start opened.
  const auto presented = [this] {
    std::vector<std::string> ids;
    for (const std::string& call : hud.calls) {
      if (call.rfind("unlock ", 0) != 0) continue;
      std::istringstream words(call.substr(7));
      for (std::string id; words >> id;) ids.push_back(id);
    }
    hud.calls.clear();
    return ids;
  };
  TDMap& level1 = Start(0);
  const std::vector<std::string> first = presented();
  EXPECT_GE(first.size(), 1u);
  EXPECT_LE(first.size(), 2u) << ::testing::PrintToString(first);
  Tutorial().onEvent("unlock_window_close");
  ASSERT_EQ(State(0), 1);
  bool buildable = false;
  for (const auto& tower : level1.prototypes().towers()) {
    buildable = buildable || (tower->type == 1 && level1.unlocks().isUnlocked(tower->id, level1.profile()) &&
                              tower->cost <= static_cast<float>(level1.scoreKeeper().gold));
  }
  EXPECT_TRUE(buildable);

  TDMap& level2 = Start(1);
  const std::vector<std::string> second = presented();
  EXPECT_GE(second.size(), 1u);
  EXPECT_LE(second.size(), 2u) << ::testing::PrintToString(second);
  Tutorial().onEvent("unlock_window_close");
  ASSERT_EQ(State(5), 1);
  bool spell = false;
  for (const auto& record : level2.spellTable().records()) {
    spell = spell || level2.unlocks().isUnlocked(record->protoId, level2.profile());
  }
  EXPECT_TRUE(spell);

  // Every other level of the campaign alike.
  for (int episode = 0; episode < 2; ++episode) {
    for (int index = 0; index < 20; ++index) {
      const std::vector<int>& ids = level2.unlocks().newIds(episode, index);
      const auto shown = std::count_if(ids.begin(), ids.end(), [](int id) { return id != -1; });
      EXPECT_LE(shown, 2) << "level " << episode + 1 << "-" << index + 1;
    }
  }
}

// The shop step's text holds for a new player, who meets it after the first level with the
// start gems and the step's own: they pay for several first steps of the towers' tab, not one.
TEST_F(TDSampleTutorialTest, TheShopStepsTextHoldsForANewPlayer) {
  TDMap& level = Start(0);
  const TDTutorialStep* shop = nullptr;
  for (const auto& step : Tutorial().steps()) {
    if (step->id == 3) shop = step.get();
  }
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->commands, nullptr);
  int gems = level.profile().getGems();
  for (const auto& command : shop->commands->commands) {
    if (command->param == L"addGems") gems += command->value;
  }
  std::vector<const TDUpgrade*> towers;
  level.upgrades().listSection(0, towers);
  int affordable = 0;
  for (const TDUpgrade* upgrade : towers) {
    const TDUpgradeStep* step = upgrade->getStep(0);
    affordable += upgrade->isAvailable(level.unlocks(), level.profile()) && step && step->gemPrice <= gems;
  }
  // The step ends only with a purchase.
  EXPECT_GE(affordable, 1);
  const auto text = shop->texts.find(L"step3/text");
  ASSERT_NE(text, shop->texts.end());
  if (affordable > 1) {
    EXPECT_EQ(text->second.find(L"enough for one"), std::wstring::npos)
        << gems << " gems pay for " << affordable << " first steps";
  }
}

TEST_F(TDSampleTutorialTest, ARestartInTheMiddleOfAPairStartsThePairOver) {
  TDMap& level = Start(0);
  Tutorial().onEvent("unlock_window_close");
  Tutorial().onEvent("tower_built");
  ASSERT_EQ(State(0), 2);
  ASSERT_EQ(State(1), 1);
  ASSERT_EQ(level.restartLevel(), QS_OK);
  EXPECT_EQ(State(0), 0);
  EXPECT_EQ(State(1), 0);
  Tutorial().onEvent("unlock_window_close");
  EXPECT_EQ(State(0), 1);
}

}  // namespace
